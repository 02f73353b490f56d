#pragma once

// The save in the browser (emscripten builds only): the SQLite file lives in the page's file
// system, kept in IndexedDB so that it outlives a reload and a browser restart.

#include <string>

namespace platform {

class WebSave {
  public:
    // Claims the save for this tab (the Web Lock named `lock`) and loads it from IndexedDB into
    // `dir` (each folder is a database of its own), waiting for the browser. False when another
    // tab of the game holds it (`otherTab` set) or the browser refused the storage (`error`
    // set); then nothing of the save may be touched.
    static bool Claim(const std::string& dir, const std::string& lock, bool& otherTab,
                      std::string& error);

    // When a file of the claimed folder changed since the last look (by name, size and time),
    // starts copying the folder to IndexedDB and returns at once. Called once a frame, so every
    // write (the progress, the leaderboards, a damaged file moved aside) is copied at the end of
    // its frame. A change while a copy is under way makes one more copy after it.
    static void FlushIfChanged();
    // Waits until every copy started so far has finished.
    static void Settle();
};

}  // namespace platform
