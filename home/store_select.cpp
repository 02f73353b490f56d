/*
 * Passes a tap on to the store with the item's index.
 */
#include "home/store_select.hpp"

#include "home/turtle_store.hpp"

namespace home {

void StoreSelect::Tapped() {
    if (store) store->onStoreItemClick(gameObject(), index);
}

}  // namespace home
