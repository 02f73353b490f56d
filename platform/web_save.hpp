#pragma once

// The save in the browser (emscripten builds only): the SQLite file lives in the page's file
// system, kept in IndexedDB so that it outlives a reload and a browser restart.

#include <functional>
#include <string>

namespace platform {

class WebSave {
  public:
    // Starts claiming the save for this tab (the Web Lock named `lock`) and loading it from
    // IndexedDB into `dir` (each folder is a database of its own), unless the page already did
    // while the game's code was loading; returns at once, and `Claimed` tells when the browser
    // has answered. Nothing of the save may be touched before.
    static void BeginClaim(const std::string& dir, const std::string& lock);
    enum class Claim { kWaiting, kClaimed, kOtherTab, kFailed };
    // kOtherTab when another tab of the game holds the save, kFailed (with `error` set) when the
    // browser refused the storage.
    static Claim Claimed(std::string& error);
    // Called as soon as the browser has answered the claim (once `Claimed` says so).
    static void OnClaimAnswered(std::function<void()> answered);

    // When a file of the claimed folder changed since the last look (by name, size and time),
    // starts copying the folder to IndexedDB and returns at once. Called once a frame, so every
    // write (the progress, the leaderboards, a damaged file moved aside) is copied at the end of
    // its frame. A change while a copy is under way makes one more copy after it.
    static void FlushIfChanged();
    // Whether every copy started so far has finished.
    static bool Settled();

  private:
    static std::string claimed_;
    static std::function<void()> answered_;
    friend void ClaimAnswered();
};

}  // namespace platform
