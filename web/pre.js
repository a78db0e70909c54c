// The page's side of the game, run before the program starts: the settings folder on
// IndexedDB, the first touch (sound, back gesture), and marks the browser test reads.
Module.preRun = [].concat(Module.preRun || []);
Module.preRun.unshift(function () {
  // The settings folder is read from IndexedDB before main() opens the store.
  FS.mkdir('/prefs');
  FS.mount(IDBFS, {}, '/prefs');
  addRunDependency('prefs');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Stored settings could not be read: ' + err);
    removeRunDependency('prefs');
  });
});

(function () {
  // Written after each save; saves that come while one write is going wait for it.
  var writing = false, again = false;
  Module.syncSettings = function () {
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) console.warn('Settings could not be stored: ' + err);
      Module.settingsSynced = (Module.settingsSynced || 0) + 1;
      if (again) { again = false; Module.syncSettings(); }
    });
  };

  // Sound may start only after a gesture, and the back gesture can be caught only for a
  // history entry added after one: both wait for the first touch, click or key.
  var backEntry = false;
  function onGesture() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
    if (!backEntry && window.history && history.pushState) {
      backEntry = true;
      history.pushState({ dotpath: 1 }, '');
    }
  }
  ['touchend', 'pointerup', 'keydown', 'click'].forEach(function (type) {
    window.addEventListener(type, onGesture, { capture: true, passive: true });
  });
  window.addEventListener('popstate', function () {
    if (!backEntry) return;
    // Stay on the page: the game's back key decides (close a panel, go home, ask to quit).
    history.pushState({ dotpath: 1 }, '');
    if (Module._dotpath_web_back) Module._dotpath_web_back();
  });

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && Module._dotpath_web_flush) Module._dotpath_web_flush();
  });

  // A quit from the exit panel: the page cannot close itself, so it offers to play again.
  Module.onQuit = function () {
    var el = document.getElementById('closed');
    if (el) el.style.display = 'flex';
  };

  // The time each board was first drawn, in ms since navigation (read by the browser test).
  Module.boardsDrawn = [];
  var boardPending = false;
  function watch(text) {
    if (String(text).indexOf('Level Start Sent') >= 0) boardPending = true;
  }
  var print = Module.print || console.log.bind(console), printErr = Module.printErr || console.warn.bind(console);
  Module.print = function (t) { watch(t); print(t); };
  Module.printErr = function (t) { watch(t); printErr(t); };
  // The browser's bar takes the colour at the top of the game's screen (the theme in use),
  // read from the frame just drawn every half second.
  var themeMeta = document.querySelector('meta[name="theme-color"]'), lastSample = 0, pixel = new Uint8Array(4);
  function followTheme() {
    var gl = Module.ctx, now = performance.now();
    if (!themeMeta || !gl || !gl.readPixels || now - lastSample < 500) return;
    lastSample = now;
    gl.readPixels(1, gl.drawingBufferHeight - 2, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    var colour = '#' + [pixel[0], pixel[1], pixel[2]].map(function (v) { return (v | 256).toString(16).slice(1); }).join('');
    // Not during a scene change's white fade.
    if (colour !== '#ffffff' && themeMeta.content !== colour) themeMeta.content = colour;
  }

  Module.framesDrawn = 0;
  Module.onFrameDrawn = function () {
    Module.framesDrawn++;
    if (Module.framesDrawn === 1) {
      if (Module.onFirstFrame) Module.onFirstFrame();
      // The offline copy is made once the first screen is up (a board, or a while after the
      // first frame), so it does not compete with the first load; the colour read stalls the
      // drawing, so it waits as long.
      workerTimer = setTimeout(settled, 2000);
    }
    if (isSettled) followTheme();
    if (!boardPending) return;
    boardPending = false;
    Module.boardsDrawn.push(performance.now());
    settled();
  };
  var workerTimer = 0, isSettled = false;
  function settled() {
    if (isSettled) return;
    isSettled = true;
    clearTimeout(workerTimer);
    if (Module.registerWorker) Module.registerWorker();
  }
})();
