// SDL's audio calls these from emscripten's library without naming them from C, so the linker
// would leave them out: the AudioContext resumed by the first tap or key, and the caller of the
// audio callback. Listing them as the needs of one small function brings them in.
mergeInto(LibraryManager.library, {
  tumblet_sdl_audio_needs: function() {},
  tumblet_sdl_audio_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
});
