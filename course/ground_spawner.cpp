/*
 * Grows the hill upward from the height of the last checkpoint ground, so checkPointGrounds needs
 * an entry before SpawnGround first runs. Each SpawnGround call adds a plain ground, adds a whole
 * challenge or is skipped, as two countdowns decide. Append lists each new piece in `grounds`, and
 * the normal ones in checkPointGrounds too. ReleaseBelow destroys pieces from the bottom but keeps
 * their entries and positions, so an index held by a boulder or a flag keeps its meaning.
 */
#include "course/ground_spawner.hpp"

#include "course/boulder.hpp"
#include "course/ground.hpp"
#include "course/ground_layout.hpp"
#include "run/manager_game.hpp"

namespace course {

namespace {
constexpr int kPoolSize = 10;
}  // namespace

void GroundSpawner::Awake() {
    challengeCountDown_ = 10;
    core::Vec3 here = gameObject().position();
    groundToSpawnTemplate_ = normalGround;
    // TakeFromPool hands out inactive pieces only, so the pooled clones must start switched off.
    groundToSpawnTemplate_.active = false;
    groundToSpawn_ = &engine().Instantiate(groundToSpawnTemplate_, here);
    for (int i = 0; i < kPoolSize; ++i)
        inactiveGrounds.emplace_back(&engine().Instantiate(groundToSpawnTemplate_, here));
    for (int i = 0; i < kPoolSize; ++i)
        inactiveClosedGrounds.emplace_back(&engine().Instantiate(closedGround, here));
    // Comes after the pools are filled, since the spawning draws on them.
    StartSequence(InitialSpawn());
}

core::Sequence GroundSpawner::InitialSpawn() {
    // Five grounds in all, 0.1 seconds apart; the countdown of 10 set in Awake keeps them plain.
    for (int i = 0; i < 4; ++i) {
        SpawnGround();
        co_await core::Wait(0.1);
    }
    SpawnGround();
}

core::GameObject& GroundSpawner::TakeFromPool(std::vector<core::Ref<core::GameObject>>& pool,
                                              const core::Template& prefab, core::Vec3 spawnPos) {
    for (const auto& piece : pool) {
        // A piece stays in the pool's list while in use, and being active is what marks it as
        // taken. The caller must activate it before the next take, or the same piece is handed out
        // twice. Destroyed pieces read empty and are passed over.
        if (piece && !piece->activeSelf()) {
            piece->SetPosition(spawnPos);
            return *piece;
        }
    }
    // An exhausted pool is no error: a fresh clone serves, released like any piece once passed.
    return engine().Instantiate(prefab, spawnPos);
}

core::GameObject& GroundSpawner::GetInactiveGround(core::Vec3 spawnPos) {
    return TakeFromPool(inactiveGrounds, groundToSpawnTemplate_, spawnPos);
}

core::GameObject& GroundSpawner::GetInactiveClosedGround(core::Vec3 spawnPos) {
    return TakeFromPool(inactiveClosedGrounds, closedGround, spawnPos);
}

void GroundSpawner::ReleaseBelow(float height) {
    // Boulders that are still active are kept, however low they are.
    std::erase_if(boulders_, [this](const core::Ref<core::GameObject>& boulder) {
        if (boulder && boulder->activeSelf()) return false;
        if (boulder) engine().Destroy(*boulder);
        return true;
    });
    // The size of releasedAt_ is the index of the lowest piece not yet released. Stopping at the
    // first piece still high enough keeps the released ones an unbroken run from index 0, which
    // GroundPosition relies on.
    while (releasedAt_.size() < grounds.size()) {
        core::GameObject* piece = grounds[releasedAt_.size()].get();
        // A piece that is already gone still needs an entry to keep the indices aligned, so it
        // takes the position of the one before it, or the origin if it is the first.
        core::Vec3 at = piece                 ? piece->position()
                        : releasedAt_.empty() ? core::Vec3{}
                                              : releasedAt_.back();
        if (piece && at.y >= height) return;
        releasedAt_.push_back(at);
        if (piece) engine().Destroy(*piece);
    }
}

core::Vec3 GroundSpawner::GroundPosition(int index) const {
    TUMBLET_ASSERT(index >= 0 && index < static_cast<int>(grounds.size()), "no such ground");
    if (index < static_cast<int>(releasedAt_.size())) return releasedAt_[index];
    return grounds[index]->position();
}

core::Vec3 GroundSpawner::At(float height) const {
    // Depth grows by 0.1 per listed piece, so this must be worked out before the new piece is
    // appended: with 4 pieces listed, the next gets 0.4.
    return {gameObject().position().x, height, 0.1f * static_cast<float>(grounds.size())};
}

void GroundSpawner::Append(core::GameObject& piece, bool checkpoint) {
    piece.SetActive(true);
    grounds.emplace_back(&piece);
    if (checkpoint) checkPointGrounds.emplace_back(&piece);
}

void GroundSpawner::SpawnGround() {
    float y0 = checkPointGrounds.back()->position().y;
    // Skipped calls leave challengeCountDown_ alone, so the plain grounds due before the next
    // challenge are still all placed.
    if (disabledCountDown_ >= 1) {
        --disabledCountDown_;
        return;
    }
    float base = y0 + distanceToNextSpawn;
    if (challengeCountDown_ >= 1) {
        PlacePlainGround(base);
        --challengeCountDown_;
        return;
    }
    PlaceChallenge(base);
}

void GroundSpawner::PlacePlainGround(float height) {
    core::Random& random = engine().random();
    core::GameObject& piece = GetInactiveGround(At(height));
    piece.SetActive(true);
    if (auto* ground = piece.Get<Ground>()) {
        if (ground->plant) {
            ground->plant->SetActive(true);
            core::Vec3 p = ground->plant->position();
            ground->plant->SetPosition({random.RandomFloat(-1.6f, 1.6f), p.y, p.z});
        }
        // Coins show on one ground in three. A reused ground may have some switched off, so all
        // three are switched on again.
        if (random.RandomInt(0, 3) != 0) {
            if (ground->coins) ground->coins->SetActive(false);
        } else if (ground->coins) {
            ground->coins->SetActive(true);
            ground->CoinsSetActive();
            int score = gameMan ? gameMan->score : 0;
            core::Vec3 p = ground->coins->position();
            // Below score 5 the coins stay in the middle of the hill.
            float x = score >= 5 ? random.RandomFloat(-1.6f, 1.6f) : 0.0f;
            ground->coins->SetPosition({x, p.y, p.z});
        }
    }
    Append(piece, true);
}

void GroundSpawner::PlaceChallenge(float base) {
    core::Random& random = engine().random();
    int score = gameMan ? gameMan->score : 0;
    float d = distanceToNextSpawn;

    const int hazards = static_cast<int>(hazardGrounds.size());
    // With 6 hazards the draw is 0 to 8: 0 to 5 index a hazard, 6 to 8 mean boulders.
    const int kind = random.RandomInt(0, hazards + kBoulderDraws);
    const bool boulders = kind >= hazards;

    core::GameObject& entry = GetInactiveClosedGround(At(base));
    if (core::GameObject* line = PerfectLineOf(entry)) {
        line->SetActive(true);
        core::Vec3 p = line->position();
        line->SetPosition({random.RandomFloat(-1.4f, 1.4f), p.y, p.z});
    }
    Append(entry, false);

    // Counts the steps from the entry ground to the hazard or sign; the closing pieces are placed
    // from it.
    int e = 1;
    if (boulders) {
        Append(engine().Instantiate(groundWithSign, At(base + d)), false);
    } else {
        // The number of normal grounds between the entry and the hazard grows with the score, up
        // to 3 from 100 on.
        int k = 0;
        if (score >= 100)
            k = random.RandomInt(2, 4);
        else if (score >= 60)
            k = 2;
        else if (score >= 25)
            k = 1;
        for (int i = 1; i <= k; ++i) {
            Append(GetInactiveGround(At(base + d * static_cast<float>(i))), true);
            ++disabledCountDown_;
        }
        // At score 30, k is 1: entry at base, normal ground at +1 step, hazard at +2, closed
        // ground at +3, normal ground at +4.
        e = k + 1;
        Append(engine().Instantiate(hazardGrounds[static_cast<size_t>(kind)],
                                    At(base + d * static_cast<float>(e))),
               false);
    }
    Append(GetInactiveClosedGround(At(base + d * static_cast<float>(e + 1))), false);

    if (boulders) {
        Append(GetInactiveClosedGround(At(base + 3 * d)), false);
        Append(GetInactiveClosedGround(At(base + 4 * d)), false);
        Append(GetInactiveGround(At(base + 5 * d)), true);
        StartSequence(SpawnBoulder());
    } else {
        // Both branches end on a checkpoint ground, so the next SpawnGround measures from the top
        // of the column.
        Append(GetInactiveGround(At(base + d * static_cast<float>(e + 2))), true);
    }

    // Two to five plain grounds follow, or one or two from score 40 on.
    challengeCountDown_ = score >= 40 ? random.RandomInt(1, 3) : random.RandomInt(2, 6);
    // One call is skipped for each piece placed beyond the first, so the hill grows one piece per
    // call on average. A boulder stretch has 6 pieces and skips 5; a hazard with k = 1 has 5 and
    // skips 3 + 1.
    disabledCountDown_ += boulders ? 5 : 3;
}

core::Sequence GroundSpawner::SpawnBoulder() {
    // The count is fixed here, but the score is read again for each wait and for the extra
    // boulder. A score staying at 65 drops boulders after 2, 4 and 8.5 seconds.
    int n = gameMan && gameMan->score >= 20 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        co_await core::Wait(gameMan && gameMan->score >= 40 ? 2.0 : 3.0);
        DropBoulder();
    }
    if (gameMan && gameMan->score >= 61) {
        co_await core::Wait(4.5);
        DropBoulder();
    }
}

void GroundSpawner::DropBoulder() {
    // The top is looked up at drop time, so a boulder starts from pieces added during the wait.
    core::GameObject& top = *grounds.back();
    core::Vec3 at = top.position();
    core::GameObject& boulder = engine().Instantiate(
        boulderToSpawn, {engine().random().RandomFloat(-1.7f, 1.7f), at.y, at.z});
    boulder.SetActive(true);
    boulders_.emplace_back(&boulder);
    if (auto* b = boulder.Get<Boulder>()) {
        // Must be set before StartDrop, which aims at this index.
        b->groundIndex = static_cast<int>(grounds.size()) - 1;
        b->StartSequence(b->StartDrop());
    }
}

}  // namespace course
