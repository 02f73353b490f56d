// SDL's audio calls these from emscripten's library without naming them from C, so the linker
// would leave them out: the AudioContext resumed by the first tap or key, and the caller of the
// audio callback. Listing them as the needs of one small function brings them in.
mergeInto(LibraryManager.library, {
  tumblet_sdl_audio_needs: function() {},
  tumblet_sdl_audio_needs__deps: ['$autoResumeAudioContext', '$dynCall'],

  // SQLite's fsync would make emscripten copy the whole save folder to IndexedDB and wait for it,
  // pausing the program in the middle of SQLite. The page copies every changed file at the end
  // of its frame instead (platform/web_save), so the file system's own sync is all it takes.
  fd_sync: function(fd) {
    return FS.streams[fd] ? 0 : {{{ cDefine('EBADF') }}};
  },

  // SDL hands its audio context to this to be resumed by the first touchstart, mousedown or key,
  // then stops listening; a touchstart is no gesture a browser counts, so a player who only
  // touches never heard a thing. The page asks on every counted gesture instead (shell.html).
  $autoResumeAudioContext: function(context, elements) {},

  // SDL sizes the canvas's drawing buffer by the device's pixel ratio. Every picture and label
  // is drawn for the game's 540 x 960 logical screen, so more drawing pixels than that add no
  // sharpness and cost the frame rate (a 3x phone would draw nine times the pixels): the ratio
  // is capped where the letterboxed screen gets one drawing pixel per logical pixel.
  emscripten_get_device_pixel_ratio: function() {
    var device = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
    var canvas = Module['canvas'];
    var width = (canvas && canvas.clientWidth) || innerWidth;
    var height = (canvas && canvas.clientHeight) || innerHeight;
    var cssPerLogical = Math.min(width / 540, height / 960);
    if (!(cssPerLogical > 0)) return device;
    return Math.min(device, Math.max(1, 1 / cssPerLogical));
  },
});
