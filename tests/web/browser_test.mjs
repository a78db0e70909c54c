// The browser build on a phone-sized headless Chromium with touch: first run, a solved level,
// progress across a reload, an offline second visit, and the figures of the run (transfer size,
// time to the first board, frame times while dragging on a 10 x 10 board).
//
// Needs build-web/ (make web). Screenshots and figures go to WEB_ARTIFACTS (default
// build-web-test/).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync, mkdirSync, rmSync, existsSync, cpSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = process.env.BUILD_WEB || path.join(root, 'build-web');
const artefacts = process.env.WEB_ARTIFACTS || path.join(root, 'build-web-test');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const tutorial = JSON.parse(readFileSync(path.join(root, 'data/Tutorial.json'), 'utf8')).levels;
const firstWorld = JSON.parse(readFileSync(path.join(root, 'data/4x4.json'), 'utf8')).levels;
// The worlds of the home screen, in its order: by width, then height.
const worlds = readdirSync(path.join(root, 'data')).map((f) => /^(\d+)x(\d+)\.json$/.exec(f)).filter(Boolean)
  .map((m) => ({ key: `${m[1]}x${m[2]}`, width: +m[1], height: +m[2],
    levels: JSON.parse(readFileSync(path.join(root, 'data', m[0]), 'utf8')).levels }))
  .sort((a, c) => a.width - c.width || a.height - c.height);

mkdirSync(artefacts, { recursive: true });
const figures = {};

// --- the server ---------------------------------------------------------------------------
function startServer(folder = site) {
  return new Promise((resolve, reject) => {
    const proc = spawn('/usr/bin/python3', [path.join(root, 'web/serve.py'), folder, '127.0.0.1', '0', '-q'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    proc.stdout.setEncoding('utf8');
    proc.stdout.once('data', (line) => {
      const m = /:(\d+)\//.exec(line);
      if (m) resolve({ proc, url: `http://127.0.0.1:${m[1]}/` });
      else reject(new Error('server: ' + line));
    });
    proc.once('exit', (code) => reject(new Error('server ended: ' + code)));
  });
}
function stopServer(server) {
  if (server.proc.exitCode === null) server.proc.kill('SIGTERM');
}

// --- a browser with a fresh profile --------------------------------------------------------
async function openBrowser(device = phone) {
  const profile = mkdtempSync(path.join(tmpdir(), 'dotpath-chromium-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath, headless: true, args: flags, ...device });
  const page = context.pages()[0] || await context.newPage();
  const log = [];
  const errors = [];
  page.on('console', (m) => {
    log.push(m.text());
    if (m.type() === 'error' || m.text().startsWith('[ERROR]')) errors.push(m.text());
  });
  page.on('pageerror', (e) => { log.push('pageerror: ' + e.message); errors.push('pageerror: ' + e.message); });
  return { context, page, log, errors, profile, cdp: await context.newCDPSession(page),
    async close() { await context.close(); rmSync(profile, { recursive: true, force: true }); } };
}

const nextFrames = (page, n = 2) => page.evaluate((n) => new Promise((resolve) => {
  const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

async function boardsDrawn(page, count, timeout = 20000) {
  await page.waitForFunction((n) => window.Module && Module.boardsDrawn && Module.boardsDrawn.length >= n, count, { timeout });
  await nextFrames(page);
  return page.evaluate(() => Module.boardsDrawn.slice());
}

// --- reading the board from a screenshot ---------------------------------------------------
// Dots not on the path are drawn in one colour; each is found as a blob of it, and the blobs'
// centres must form the level's grid.
const DOT = [86, 98, 143];
// The win banner's background.
const BANNER = [254, 178, 71];
function countColour(png, colour) {
  let n = 0;
  for (let i = 0; i < png.rgb.length; i += 3)
    if (Math.abs(png.rgb[i] - colour[0]) + Math.abs(png.rgb[i + 1] - colour[1]) + Math.abs(png.rgb[i + 2] - colour[2]) < 16) n++;
  return n;
}
// The exit panel's quit button.
const QUIT = [255, 107, 107];
// The first dot of each world button's picture on the home screen.
const WORLD_MARK = [77, 208, 225];
function findDots(png, colour = DOT, minArea = 60) {
  const { width, height, rgb } = png;
  const near = (i) => Math.abs(rgb[i] - colour[0]) + Math.abs(rgb[i + 1] - colour[1]) + Math.abs(rgb[i + 2] - colour[2]) < 24;
  const seen = new Uint8Array(width * height), blobs = [];
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) {
    const p = y * width + x;
    if (seen[p] || !near(p * 3)) continue;
    let n = 0, sx = 0, sy = 0;
    const stack = [p];
    seen[p] = 1;
    while (stack.length) {
      const q = stack.pop(), qx = q % width, qy = (q - qx) / width;
      n++; sx += qx; sy += qy;
      for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
        const nx = qx + dx, ny = qy + dy, r = ny * width + nx;
        if (nx >= 0 && ny >= 0 && nx < width && ny < height && !seen[r] && near(r * 3)) { seen[r] = 1; stack.push(r); }
      }
    }
    if (n >= minArea) blobs.push({ x: sx / n, y: sy / n, n });
  }
  return blobs;
}
function cluster(values, tolerance) {
  const sorted = [...values].sort((a, b) => a - b), groups = [];
  for (const v of sorted) {
    if (groups.length && v - groups[groups.length - 1].at(-1) < tolerance) groups[groups.length - 1].push(v);
    else groups.push([v]);
  }
  return groups.map((g) => g.reduce((a, b) => a + b, 0) / g.length);
}
// The board as columns and rows of dot centres (CSS pixels), checked against the level.
async function readBoard(page, level, name) {
  // A screen may still be sliding in when its board is first drawn: its header's colours pass
  // through the dots' own on the way, so the board is read again until it has settled.
  let dots = [];
  for (let tries = 0; tries < 12; tries++) {
    if (tries) await page.waitForTimeout(250);
    const shot = await page.screenshot({ path: path.join(artefacts, name + '.png') });
    dots = findDots(decodePng(shot));
    if (dots.length === level.width * level.height) break;
  }
  const scale = phone.deviceScaleFactor;
  const xs = cluster(dots.map((d) => d.x), 10), ys = cluster(dots.map((d) => d.y), 10);
  assert.equal(dots.length, level.width * level.height, `${name}: ${dots.length} dots seen, the level has ${level.width * level.height}`);
  assert.equal(xs.length, level.width, `${name}: ${xs.length} columns of dots`);
  assert.equal(ys.length, level.height, `${name}: ${ys.length} rows of dots`);
  return { at: (cell) => ({ x: xs[cell.column] / scale, y: ys[cell.row] / scale }) };
}

// The world buttons of the home screen, in reading order (CSS pixels), once the screen has
// faded in (up to five seconds).
// A world card's mark is the first dot of its little board, which opens the level list; the
// card's name and progress, this far to the right of it, play on.
const kCardText = 90;
async function worldButtons(page, name, expected = worlds.length) {
  let marks = [];
  for (const end = Date.now() + 5000; Date.now() < end;) {
    const shot = await page.screenshot({ path: path.join(artefacts, name + '.png') });
    const dots = findDots(decodePng(shot), WORLD_MARK, 20).map((d) => ({ x: d.x / phone.deviceScaleFactor, y: d.y / phone.deviceScaleFactor }))
      .sort((a, c) => a.y - c.y || a.x - c.x);
    // A card's picture may show more than its first dot lit (the levels solved): one per card.
    marks = [];
    for (const d of dots) if (marks.every((m) => Math.hypot(m.x - d.x, m.y - d.y) > 60)) marks.push(d);
    if (marks.length === expected) break;
    await page.waitForTimeout(250);
  }
  return marks.sort((a, b) => (Math.abs(a.y - b.y) < 20 ? a.x - b.x : a.y - b.y));
}

// Whether a path keeps to the level's rules (neighbours, no wall crossed).
function followsWalls(level, cells) {
  const wall = (r, c, side) => level.cells.find((x) => x.row === r && x.column === c).wall[side];
  for (let i = 1; i < cells.length; i++) {
    const a = cells[i - 1], b = cells[i], dr = b.row - a.row, dc = b.column - a.column;
    if (Math.abs(dr) + Math.abs(dc) !== 1) return false;
    const side = dr === -1 ? 0 : dc === 1 ? 1 : dr === 1 ? 2 : 3;
    if (wall(a.row, a.column, side)) return false;
  }
  return true;
}

// --- a finger ------------------------------------------------------------------------------
async function touch(b, type, points) {
  await b.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, id) => ({ x: p.x, y: p.y, id })) });
}
// Drags one finger through the cells' centres, `steps` moves from one to the next, a frame
// after each; lifts unless told not to.
async function drag(b, board, cells, { steps = 3, lift = true } = {}) {
  let at = board.at(cells[0]);
  await touch(b, 'touchStart', [at]);
  await nextFrames(b.page, 1);
  for (const cell of cells.slice(1)) {
    const to = board.at(cell);
    for (let s = 1; s <= steps; s++) {
      await touch(b, 'touchMove', [{ x: at.x + (to.x - at.x) * s / steps, y: at.y + (to.y - at.y) * s / steps }]);
      await nextFrames(b.page, 1);
    }
    at = to;
  }
  if (lift) await touch(b, 'touchEnd', []);
}

const waitForLine = (b, text, timeout = 10000, count = 1) => (async () => {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (b.log.filter((l) => l.includes(text)).length >= count) return;
    await b.page.waitForTimeout(50);
  }
  throw new Error(`no log line "${text}"; the page said:\n${b.log.slice(-20).join('\n')}`);
})();

// --- walking the screens ----------------------------------------------------------------------

const lines = (b, text) => b.log.filter((l) => l.includes(text)).length;
const sceneLine = (scene) => 'Loading scene async: ' + scene;
// The share of pixels that differ between two screenshots.
function changed(a, b) {
  const x = decodePng(a), y = decodePng(b);
  if (x.width !== y.width || x.height !== y.height) return 1;
  let n = 0;
  for (let i = 0; i < x.rgb.length; i += 3)
    if (Math.abs(x.rgb[i] - y.rgb[i]) + Math.abs(x.rgb[i + 1] - y.rgb[i + 1]) + Math.abs(x.rgb[i + 2] - y.rgb[i + 2]) > 24) n++;
  return n / (x.rgb.length / 3);
}
// Does `act` (a tap, a back gesture) and waits for the screen to change (and, given a scene, that
// scene to open); then waits for it to settle and keeps it as NAME.png.
async function step(b, name, act, scene, { settle = 800, timeout = 5000 } = {}) {
  const shoot = () => b.page.screenshot({ scale: 'css' });
  const before = await shoot();
  const opened = scene ? lines(b, sceneLine(scene)) : 0;
  await act();
  if (scene) await waitForLine(b, sceneLine(scene), timeout, opened + 1);
  const end = Date.now() + timeout;
  let shot;
  for (;;) {
    await b.page.waitForTimeout(scene ? settle : 250);
    shot = await shoot();
    if (changed(before, shot) > 0.002) break;
    assert.ok(Date.now() < end, `${name}: the screen did not change`);
  }
  writeFileSync(path.join(artefacts, name + '.png'), shot);
  assert.deepEqual(b.errors, [], `${name}: errors on the console`);
  return shot;
}
const tap = (b, at) => () => b.page.touchscreen.tap(at.x, at.y);
const back = (b) => () => b.page.evaluate(() => history.back());
// Fixed places of a 390 x 844 screen (CSS pixels).
const at = {
  settings: { x: 345, y: 45 },
  endlessSize: (side) => side <= 7 ? { x: 58 + 91 * (side - 4), y: 312 } : { x: 104 + 91 * (side - 8), y: 392 },
  easy: { x: 104, y: 518 }, hard: { x: 286, y: 518 }, play: { x: 195, y: 635 },
  levelOne: { x: 45, y: 160 },
  sound: { x: 327, y: 172 }, music: { x: 327, y: 243 }, undo: { x: 327, y: 446 }, keepPath: { x: 327, y: 522 },
  dark: { x: 82, y: 376 }, light: { x: 193, y: 376 }, colourBlind: { x: 305, y: 376 },
  tutorial: { x: 195, y: 594 }, reset: { x: 195, y: 664 }, resetCancel: { x: 265, y: 493 }, resetConfirm: { x: 122, y: 493 },
};
// The Endless and Daily buttons: the first band of panel colour below the last world card, at
// the left and right edge of the screen.
const PANEL = [38, 48, 79];
async function modeButtons(b) {
  const marks = await worldButtons(b.page, 'home-modes');
  assert.equal(marks.length, worlds.length, 'no home screen');
  const png = decodePng(await b.page.screenshot());
  const k = phone.deviceScaleFactor, x = 25 * k;
  let top = -1, y = Math.round((marks.at(-1).y + 40) * k);
  for (; y < png.height; y++) {
    const i = (y * png.width + x) * 3, d = Math.abs(png.rgb[i] - PANEL[0]) + Math.abs(png.rgb[i + 1] - PANEL[1]) + Math.abs(png.rgb[i + 2] - PANEL[2]);
    if (d < 8 && top < 0) top = y;
    if (d >= 8 && top >= 0) { if (y - top > 40 * k) break; top = -1; }
  }
  assert.ok(top >= 0, 'no Endless and Daily buttons');
  const cy = (top + y) / 2 / k;
  return { marks, endless: { x: 100, y: cy }, daily: { x: 290, y: cy } };
}
// The first board made after the log's line `from` (the scene's own: a board made ahead by the
// scene before may still be logged after it), from its log line.
function madeBoard(b, from) {
  const start = b.log.findIndex((l, i) => i >= from && l.includes('Making '));
  const line = start < 0 ? undefined : b.log.slice(start).find((l) => l.includes('Board made: '));
  return line && JSON.parse(line.slice(line.indexOf('Board made: ') + 12)).levels[0];
}
// Waits for the scene opened after the log's line `from` to draw its first board; returns the
// board and the time from `since` (ms).
async function madeBoardShown(b, from, drawn, since, timeout = 30000) {
  for (const end = Date.now() + timeout; !madeBoard(b, from); await b.page.waitForTimeout(50))
    assert.ok(Date.now() < end, 'no board made');
  const times = await boardsDrawn(b.page, drawn + 1, timeout);
  return { level: madeBoard(b, from), ms: times[drawn] - since };
}
async function solve(b, level, name, steps = 2) {
  const board = await readBoard(b.page, level, name);
  const wins = lines(b, 'You Win!');
  await drag(b, board, level.solution, { steps });
  await waitForLine(b, 'You Win!', 15000, wins + 1);
}
const median = (v) => [...v].sort((a, c) => a - c)[Math.floor(v.length / 2)];

// --- the desktop input test's script, on the browser -----------------------------------------
// The probe's screen is 720 x 1280 pixels (360 x 640 CSS pixels at a ratio of 2), as on the
// desktop test; its bar along the top blocks touches.
const probeSite = process.env.WEB_PROBE || path.join(root, 'build-web-obj/probe');
const expectedInput = [
  'frame 1',
  'down 0 100,1000', 'update 0 100,1000',
  'down 1 360,50 gui', 'update 1 360,50 gui',
  'frame 2',
  'update 0 150,1000',
  'update 1 360,50 gui',
  'frame 3',
  'update 0 400,1000',
  'update 1 360,60 gui', 'up 1 360,60 gui',
  'frame 4',
  'swipe 0 400,1000', 'update 0 400,1000', 'up 0 400,1000',
  'frame 5',
  'key Back', 'key Return',
  'frame 6',
];
// The touches are DOM touch events on the canvas: the browser's own input emulation cannot
// lift one finger of two.
async function inputScript(b) {
  const fire = (type, changed, down) => b.page.evaluate(({ type, changed, down }) => {
    const canvas = document.getElementById('canvas');
    const make = ([id, x, y]) => new Touch({ identifier: id, target: canvas, clientX: x / 2, clientY: y / 2,
      pageX: x / 2, pageY: y / 2, screenX: x / 2, screenY: y / 2 });
    canvas.dispatchEvent(new TouchEvent(type, { touches: down.map(make), targetTouches: down.map(make),
      changedTouches: changed.map(make), bubbles: true, cancelable: true }));
  }, { type, changed, down });
  const frame = (n) => b.page.evaluate((n) => Module._probe_frame(n), n);
  await fire('touchstart', [[0, 100, 1000], [1, 360, 50]], [[0, 100, 1000], [1, 360, 50]]);
  await frame(1);
  await fire('touchmove', [[0, 150, 1000]], [[0, 150, 1000], [1, 360, 50]]);
  await frame(2);
  await fire('touchmove', [[0, 400, 1000], [1, 360, 60]], [[0, 400, 1000], [1, 360, 60]]);
  await fire('touchend', [[1, 360, 60]], [[0, 400, 1000]]);
  await frame(3);
  await fire('touchend', [[0, 400, 1000]], []);
  await frame(4);
  await b.page.keyboard.press('Escape');
  await b.page.keyboard.press('Enter');
  await frame(5);
  await frame(6);
  return (await b.page.evaluate(() => UTF8ToString(Module._probe_lines()))).split('\n').filter(Boolean);
}

// --- the run -------------------------------------------------------------------------------
// A cap, not a target: the walk takes about 5 minutes on a free machine and more on a CI runner's
// two cores.
test('the game in a phone browser', { timeout: 1200000 }, async (t) => {
  assert.ok(existsSync(path.join(site, 'index.html')), `no build in ${site}: run make web`);
  assert.ok(existsSync(chromiumPath), `no Chromium at ${chromiumPath}`);
  let server = await startServer();
  const b = await openBrowser();
  const loaded = new Set();
  b.page.on('response', (r) => { if (r.url().startsWith(server.url)) loaded.add(new URL(r.url()).pathname); });
  try {
    await t.test('the first run opens the tutorial at its first level', async () => {
      await b.page.goto(server.url);
      const drawn = await boardsDrawn(b.page, 1);
      figures.firstBoardMs = Math.round(drawn[0]);
      await readBoard(b.page, tutorial[0], '01-tutorial-level-1');
    });

    await t.test('the page can be installed', async () => {
      await b.page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 10000 });
      const { installabilityErrors } = await b.cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await b.cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
    });

    await t.test('a finger solves level 1, the win banner shows and level 2 loads', async () => {
      const board = await readBoard(b.page, tutorial[0], '02-before-drag');
      const before = decodePng(await b.page.screenshot());
      await drag(b, board, tutorial[0].solution, { lift: false });
      await waitForLine(b, 'You Win!');
      assert.equal(countColour(before, BANNER), 0, 'a banner before the win');
      // The banner comes after the win's wave along the path (under a second on small boards),
      // well inside the two-second pause. It is a pill some 400 x 120 pixels wide.
      let won = null;
      let shot = null;
      for (let tries = 0; tries < 30; tries++) {
        await nextFrames(b.page, 3);
        shot = await b.page.screenshot();
        won = decodePng(shot);
        if (countColour(won, BANNER) > 20000) break;
      }
      writeFileSync(path.join(artefacts, '03-win.png'), shot);
      assert.ok(countColour(won, BANNER) > 20000, `no win banner (${countColour(won, BANNER)} banner pixels)`);
      await touch(b, 'touchEnd', []);
      await boardsDrawn(b.page, 2, 10000);
      await readBoard(b.page, tutorial[1], '04-tutorial-level-2');
      // The first touch let the sound start.
      assert.equal(await b.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state), 'running');
    });

    await t.test('the canvas follows a turn to landscape and back', async () => {
      for (const [name, size] of [['landscape', { width: 844, height: 390 }], ['portrait', phone.viewport]]) {
        await b.page.setViewportSize(size);
        await b.page.waitForFunction(({ w, h }) => canvas.width === w && canvas.height === h,
          { w: size.width * phone.deviceScaleFactor, h: size.height * phone.deviceScaleFactor }, { timeout: 5000 });
        await nextFrames(b.page, 3);
        const shot = decodePng(await b.page.screenshot({ path: path.join(artefacts, `04-${name}.png`) }));
        // The install sheet's pictures (web/screenshot-*.png are copies of these).
        await b.page.screenshot({ path: path.join(artefacts, `install-${name}.png`), scale: 'css' });
        const dots = findDots(shot);
        assert.equal(dots.length, tutorial[1].width * tutorial[1].height, `${name}: ${dots.length} dots`);
        // The board stays wholly on screen: centred in portrait; in landscape the texts and
        // controls stand beside it, so it only has to keep clear of the edges.
        const xs = dots.map((d) => d.x);
        const cx = xs.reduce((a, x) => a + x, 0) / xs.length;
        if (name === 'portrait')
          assert.ok(Math.abs(cx - shot.width / 2) < shot.width * 0.05, `${name}: the board is off centre`);
        assert.ok(Math.min(...xs) > shot.width * 0.05 && Math.max(...xs) < shot.width * 0.95, `${name}: the board reaches an edge`);
      }
    });

    await t.test('the rest of the tutorial leads to the home screen', async () => {
      for (let i = 1; i < tutorial.length; i++) {
        const board = await readBoard(b.page, tutorial[i], `05-tutorial-level-${i + 1}`);
        const wins = b.log.filter((l) => l.includes('You Win!')).length;
        await drag(b, board, tutorial[i].solution, { steps: 2, lift: false });
        await waitForLine(b, 'You Win!', 10000, wins + 1);
        await touch(b, 'touchEnd', []);
        if (i + 1 < tutorial.length) await boardsDrawn(b.page, i + 2, 10000);
      }
      await waitForLine(b, 'Loading scene async: 01_Home');
      await b.page.waitForTimeout(1500);
      await b.page.screenshot({ path: path.join(artefacts, '06-home.png') });
    });

    await t.test('the first world: level 1 solved, then a reload keeps the progress', async () => {
      // Level 2's solution must not also solve level 1, or the check below proves nothing.
      assert.ok(!followsWalls(firstWorld[0], firstWorld[1].solution), 'the first two levels share a solution');
      let buttons = await worldButtons(b.page, '07-home');
      assert.equal(buttons.length, worlds.length, `${buttons.length} world buttons seen`);
      await b.page.touchscreen.tap(buttons[0].x + kCardText, buttons[0].y);
      await boardsDrawn(b.page, tutorial.length + 1, 10000);
      let board = await readBoard(b.page, firstWorld[0], '08-world-level-1');
      const wins = b.log.filter((l) => l.includes('You Win!')).length;
      await drag(b, board, firstWorld[0].solution, { steps: 2 });
      await waitForLine(b, 'You Win!', 10000, wins + 1);
      await boardsDrawn(b.page, tutorial.length + 2, 10000);
      await b.page.waitForFunction(() => (Module.settingsSynced || 0) >= 1, null, { timeout: 10000 });

      await b.page.reload();
      await b.page.waitForFunction(() => window.Module && Module.framesDrawn > 10, null, { timeout: 20000 });
      buttons = await worldButtons(b.page, '09-home-after-reload');
      assert.equal(buttons.length, worlds.length, 'the reload did not open the home screen');
      await b.page.touchscreen.tap(buttons[0].x + kCardText, buttons[0].y);
      await boardsDrawn(b.page, 1, 10000);
      board = await readBoard(b.page, firstWorld[1], '10-world-level-2-after-reload');
      const before = b.log.filter((l) => l.includes('You Win!')).length;
      await drag(b, board, firstWorld[1].solution, { steps: 2 });
      await waitForLine(b, 'You Win!', 10000, before + 1);
    });

    await t.test("the browser's back gesture is the back key", async () => {
      const homes = b.log.filter((l) => l.includes('Loading scene async: 01_Home')).length;
      const url = b.page.url();
      await b.page.evaluate(() => history.back());
      await waitForLine(b, 'Loading scene async: 01_Home', 10000, homes + 1);
      assert.equal(b.page.url(), url, 'the page was left');
      assert.equal((await worldButtons(b.page, '11-home-after-back')).length, worlds.length, 'no home screen after the back gesture');
    });

    await t.test('every world card opens its board; the back gesture returns home', async () => {
      for (let i = 0; i < worlds.length; i++) {
        const { marks } = await modeButtons(b);
        const drawn = await b.page.evaluate(() => Module.boardsDrawn.length);
        await step(b, `20-world-${worlds[i].key}`, tap(b, { x: marks[i].x + kCardText, y: marks[i].y }), '02_Game');
        await boardsDrawn(b.page, drawn + 1, 10000);
        await readBoard(b.page, worlds[i].levels[0], `20-world-${worlds[i].key}-board`);
        await step(b, `20-world-${worlds[i].key}-back`, back(b), '01_Home');
      }
    });

    await t.test("a world's level grid opens and replays a solved level", async () => {
      const { marks } = await modeButtons(b);
      await step(b, '21-level-grid', tap(b, marks[0]), '05_Levels');
      const drawn = await b.page.evaluate(() => Module.boardsDrawn.length);
      await step(b, '21-replay', tap(b, at.levelOne), '02_Game');
      await boardsDrawn(b.page, drawn + 1, 10000);
      await solve(b, firstWorld[0], '21-replay-board');
      await step(b, '21-replay-back', back(b), '01_Home', { settle: 1500 });
    });

    await t.test('Endless at every size and difficulty: a board shows and is won', async () => {
      const { endless } = await modeButtons(b);
      await step(b, '22-endless', tap(b, endless), '03_Endless');
      const firstBoard = {};
      for (const hard of [false, true]) {
        for (let side = 4; side <= 10; side++) {
          // The smallest size has no hard boards: not offered.
          if (hard && side < 5) continue;
          const name = `22-endless-${side}x${side}-${hard ? 'hard' : 'easy'}`;
          await b.page.touchscreen.tap(at.endlessSize(side).x, at.endlessSize(side).y);
          await b.page.touchscreen.tap((hard ? at.hard : at.easy).x, (hard ? at.hard : at.easy).y);
          await nextFrames(b.page, 2);
          const timed = side === 6 || side === 10 ? 5 : 1;
          const ms = [];
          for (let run = 0; run < timed; run++) {
            const from = b.log.length, drawn = await b.page.evaluate(() => Module.boardsDrawn.length);
            const since = await b.page.evaluate(() => performance.now());
            await step(b, name, tap(b, at.play), '03a_EndlessGame', { settle: 300 });
            const shown = await madeBoardShown(b, from, drawn, since, 60000);
            assert.equal(shown.level.width, side, `${name}: a board of ${shown.level.width} columns`);
            ms.push(shown.ms);
            if (run + 1 < timed) {
              // Only timed: back for the next.
              await step(b, `${name}-back`, back(b), '03_Endless');
              continue;
            }
            if (side === 10 && hard) {
              // The next board is being made now, a slice of each frame.
              await b.page.evaluate(() => Module.ccall('dotpath_web_frame_times', 'string', ['number'], [1]));
              await b.page.waitForTimeout(1500);
              const work = (await b.page.evaluate(() => Module.ccall('dotpath_web_frame_times', 'string', ['number'], [1])))
                .split(',').filter(Boolean).map(Number);
              // A figure for the record, not a check: frame times depend on the machine the test runs on.
              figures.frameWorkWhileMakingMs = { frames: work.length, median: +median(work).toFixed(3), max: +Math.max(...work).toFixed(3) };
              assert.ok(work.length > 0, 'no frames while the next board is made');
            }
            await solve(b, shown.level, `${name}-board`, 1);
            await b.page.screenshot({ path: path.join(artefacts, `${name}-won.png`) });
            await step(b, `${name}-back`, back(b), '03_Endless');
          }
          if (timed > 1) firstBoard[`${side}x${side} ${hard ? 'hard' : 'easy'}`] = Math.round(median(ms));
        }
      }
      figures.endlessFirstBoardMs = firstBoard;
      await step(b, '22-endless-back', back(b), '01_Home');
    });

    await t.test('Daily: its board is won, the streak shows', async () => {
      const { daily } = await modeButtons(b);
      const from = b.log.length, drawn = await b.page.evaluate(() => Module.boardsDrawn.length);
      await step(b, '23-daily', tap(b, daily), '04_Daily', { settle: 300 });
      const shown = await madeBoardShown(b, from, drawn, 0);
      const streaks = lines(b, 'Daily solved, streak');
      await solve(b, shown.level, '23-daily-board');
      await waitForLine(b, 'Daily solved, streak 1', 5000, streaks + 1);
      await b.page.waitForTimeout(600);
      await b.page.screenshot({ path: path.join(artefacts, '23-daily-streak.png') });
      // Today's board done: home, where the Daily button tells the streak.
      await waitForLine(b, sceneLine('01_Home'), 10000, lines(b, sceneLine('01_Home')) + 1);
      await b.page.waitForTimeout(1500);
      await b.page.screenshot({ path: path.join(artefacts, '23-daily-home.png') });
      assert.deepEqual(b.errors, []);
    });

    await t.test('Settings: each switch and theme, reset behind its question, the tutorial again', async () => {
      await step(b, '24-settings', tap(b, at.settings), '06_Settings');
      for (const name of ['sound', 'music', 'undo', 'keepPath']) {
        await step(b, `24-settings-${name}-off`, tap(b, at[name]));
        await step(b, `24-settings-${name}-on`, tap(b, at[name]));
      }
      const theme = () => b.page.evaluate(() => document.querySelector('meta[name="theme-color"]').content);
      for (const name of ['light', 'colourBlind', 'dark']) {
        await step(b, `24-settings-theme-${name}`, tap(b, at[name]));
        if (name === 'light') {
          // The browser's bar follows: a light colour.
          await b.page.waitForFunction(() => {
            const c = document.querySelector('meta[name="theme-color"]').content;
            return parseInt(c.slice(1, 3), 16) > 0xc0;
          }, null, { timeout: 3000 });
          figures.themeColourLight = await theme();
        }
      }
      await b.page.waitForFunction(() => parseInt(document.querySelector('meta[name="theme-color"]').content.slice(1, 3), 16) < 0x60,
        null, { timeout: 3000 });
      // Reset asks first: cancel, the back gesture, then confirmed.
      await step(b, '24-reset-question', tap(b, at.reset));
      await step(b, '24-reset-cancelled', tap(b, at.resetCancel));
      await step(b, '24-reset-question-again', tap(b, at.reset));
      await step(b, '24-reset-question-back', back(b));
      await step(b, '24-reset-question-third', tap(b, at.reset));
      const resets = lines(b, 'Progress reset');
      await step(b, '24-reset-done', tap(b, at.resetConfirm));
      await waitForLine(b, 'Progress reset', 3000, resets + 1);
      // The tutorial again, from its first level; the back gesture leaves it for home.
      const drawn = await b.page.evaluate(() => Module.boardsDrawn.length);
      await step(b, '24-tutorial-again', tap(b, at.tutorial), '02a_Tutorial');
      await boardsDrawn(b.page, drawn + 1, 10000);
      await readBoard(b.page, tutorial[0], '24-tutorial-again-board');
      await step(b, '24-tutorial-back', back(b), '01_Home', { settle: 1500 });
      assert.equal((await worldButtons(b.page, '24-home-after-tutorial')).length, worlds.length);
    });

    await t.test('the first visit loads little: every file precompressed, sent with its encoding', async () => {
      const files = {};
      let raw = 0, gz = 0, br = 0;
      for (const p of loaded) {
        const file = path.join(site, p === '/' ? 'index.html' : p.slice(1));
        // The install sheet's pictures are fetched for the install prompt, not for the game.
        if (!existsSync(file) || p.startsWith('/screenshot-')) continue;
        const data = readFileSync(file);
        const sized = (ext, make) => (existsSync(file + ext) ? readFileSync(file + ext).length : make(data).length);
        files[p] = { bytes: data.length, gzip: sized('.gz', (d) => gzipSync(d, { level: 9 })),
          brotli: sized('.br', (d) => brotliCompressSync(d)), precompressed: existsSync(file + '.br') && existsSync(file + '.gz') };
        raw += data.length; gz += files[p].gzip; br += files[p].brotli;
      }
      figures.firstVisit = { bytes: raw, gzip: gz, brotli: br, files };
      for (const f of ['/', '/dotpath.js', '/dotpath.wasm', '/dotpath.data'])
        assert.ok(files[f] && files[f].precompressed, `${f} has no precompressed copies`);
      // The server sends each copy with its encoding.
      for (const [encoding, expect] of [['br', 'br'], ['gzip', 'gzip'], ['identity', undefined]]) {
        const res = await fetch(server.url + 'dotpath.wasm', { headers: { 'Accept-Encoding': encoding } });
        assert.equal(res.headers.get('content-encoding') || undefined, expect, `Accept-Encoding: ${encoding}`);
        assert.equal(res.headers.get('vary'), 'Accept-Encoding');
        assert.equal(res.headers.get('content-type'), 'application/wasm');
        await res.arrayBuffer();
      }
      // A little above the last figures (1.22 MB gzipped, 890 KB with brotli); 900 KB with
      // brotli is the target.
      assert.ok(gz < 1300000, `first visit is ${gz} bytes gzipped`);
      assert.ok(br < 900000, `first visit is ${br} bytes with brotli`);
    });

    await t.test('a 10 x 10 board while a finger drags', async () => {
      const perf = await openBrowser();
      try {
        const n = 10, cells = [];
        for (let r = 0; r < n; r++) for (let c = 0; c < n; c++) cells.push({ row: r, column: r % 2 ? n - 1 - c : c, wall: [false, false, false, false] });
        const level = { width: n, height: n, possibleSolutions: 1, minCurvesCount: 2 * n - 2,
          cells: cells.map(({ row, column, wall }) => ({ row, column, wall })).sort((a, b) => a.row - b.row || a.column - b.column),
          solution: cells.map(({ row, column }) => ({ row, column })) };
        const world = JSON.stringify({ levels: [level, ...tutorial.slice(1)] });
        // Before main() starts, the tutorial's first level becomes the big board.
        await perf.page.addInitScript((text) => {
          window.Module = { onRuntimeInitialized() { FS.writeFile('/data/Tutorial.json', text); } };
        }, world);
        await perf.page.goto(server.url);
        await boardsDrawn(perf.page, 1);
        const board = await readBoard(perf.page, level, '06-ten-by-ten');
        await perf.page.evaluate(() => Module.ccall('dotpath_web_frame_times', 'string', ['number'], [1]));
        const started = await perf.page.evaluate(() => performance.now());
        await drag(perf, board, level.solution.slice(0, 60), { steps: 2, lift: false });
        const elapsed = (await perf.page.evaluate(() => performance.now())) - started;
        await perf.page.screenshot({ path: path.join(artefacts, '07-ten-by-ten-dragging.png') });
        const ms = (await perf.page.evaluate(() => Module.ccall('dotpath_web_frame_times', 'string', ['number'], [1])))
          .split(',').filter(Boolean).map(Number).sort((a, b) => a - b);
        await touch(perf, 'touchEnd', []);
        const pick = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
        figures.dragFrameMs = { frames: ms.length, median: +pick(0.5).toFixed(3), p99: +pick(0.99).toFixed(3),
          max: +ms.at(-1).toFixed(3), framesPerSecond: +(ms.length / (elapsed / 1000)).toFixed(1) };
        assert.ok(ms.length > 50, `only ${ms.length} frames while dragging`);
        assert.ok(perf.log.filter((l) => /^\[INFO\] \d+-\d+$/.test(l)).length >= 59, 'the path did not follow the finger');
      } finally {
        await perf.close();
      }
    });

    await t.test('fingers and keys arrive in the same order as on the desktop; settings numbers read back', async () => {
      assert.ok(existsSync(path.join(probeSite, 'input_probe.js')), `no input probe in ${probeSite}: run make web`);
      const probeServer = await startServer(probeSite);
      const p = await openBrowser({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      try {
        await p.page.goto(probeServer.url);
        await p.page.waitForFunction(() => window.Module && Module.probeReady, null, { timeout: 20000 });
        assert.deepEqual(await inputScript(p), expectedInput);
        // This build's own float conversions, through the settings file's text.
        assert.equal(await p.page.evaluate(() => UTF8ToString(Module._probe_numbers())), '');
      } finally {
        await p.close();
        stopServer(probeServer);
      }
    });

    await t.test('the exit panel quits: the page offers to play again, the progress is stored', async () => {
      await b.page.keyboard.press('Escape');
      let quit = [];
      for (const end = Date.now() + 5000; !quit.length && Date.now() < end;) {
        await b.page.waitForTimeout(250);
        quit = findDots(decodePng(await b.page.screenshot({ path: path.join(artefacts, '12-exit-panel.png') })), QUIT, 2000);
      }
      assert.equal(quit.length, 1, 'no quit button');
      const synced = await b.page.evaluate(() => Module.settingsSynced || 0);
      await b.page.touchscreen.tap(quit[0].x / phone.deviceScaleFactor, quit[0].y / phone.deviceScaleFactor);
      await b.page.waitForSelector('#closed', { state: 'visible', timeout: 5000 });
      await b.page.waitForFunction((n) => Module.settingsSynced > n, synced, { timeout: 5000 });
      await b.page.screenshot({ path: path.join(artefacts, '13-closed.png') });
    });

    await t.test('offline, a second visit still loads the game', async () => {
      await b.page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 10000 });
      stopServer(server);
      await new Promise((r) => server.proc.once('exit', r));
      await b.page.reload();
      await b.page.waitForFunction(() => window.Module && Module.framesDrawn > 10, null, { timeout: 20000 });
      const buttons = await worldButtons(b.page, '14-offline');
      assert.equal(buttons.length, worlds.length, 'offline, the home screen did not show');
    });

    // The offline visit stopped the server: it serves again from here on.
    server = await startServer();

    await t.test('loading: the title and progress paint first; the first board on loopback and at 4x CPU', async () => {
      const loads = { loopback: [], cpu4x: [] }, paints = { loopback: [], cpu4x: [] };
      for (const [name, rate] of [['loopback', 1], ['cpu4x', 4]]) {
        for (let run = 0; run < 3; run++) {
          const l = await openBrowser();
          try {
            if (rate > 1) await l.cdp.send('Emulation.setCPUThrottlingRate', { rate });
            await l.page.goto(server.url);
            const drawn = await boardsDrawn(l.page, 1, 30000);
            loads[name].push(drawn[0]);
            const paint = await l.page.evaluate(() => {
              const p = performance.getEntriesByName('first-contentful-paint')[0] || performance.getEntriesByName('first-paint')[0];
              return p ? p.startTime : -1;
            });
            paints[name].push(paint);
            if (run === 0 && rate === 1) {
              // The loading screen is gone once the game draws.
              await l.page.waitForSelector('#loading', { state: 'hidden', timeout: 5000 });
            }
            assert.deepEqual(l.errors, []);
          } finally {
            await l.close();
          }
        }
      }
      figures.firstBoardMsMedianOf3 = { loopback: Math.round(median(loads.loopback)), cpu4x: Math.round(median(loads.cpu4x)) };
      figures.firstPaintMsMedianOf3 = { loopback: Math.round(median(paints.loopback)), cpu4x: Math.round(median(paints.cpu4x)) };
      assert.ok(paints.loopback.every((p) => p >= 0), 'no first paint');
    });

    await t.test('the loading screen shows the title and a progress bar from the first byte', async () => {
      const l = await openBrowser();
      try {
        // The code held back: what shows is the page alone.
        await l.page.route('**/dotpath.wasm', () => {});
        await l.page.goto(server.url, { waitUntil: 'domcontentloaded' });
        await l.page.waitForTimeout(300);
        const shot = decodePng(await l.page.screenshot({ path: path.join(artefacts, '30-loading.png') }));
        assert.ok(await l.page.isVisible('#loading'), 'no loading screen');
        assert.equal(await l.page.textContent('#loading'), 'dotpath');
        assert.ok(countColour(shot, [77, 208, 225]) > 0 || await l.page.isVisible('#progress'), 'no progress bar');
      } finally {
        await l.close();
      }
    });

    await t.test('the same seed makes the same endless and daily boards as on the desktop', async (tt) => {
      const desktop = process.env.DOTPATH_DESKTOP || path.join(root, 'build/cmd/dotpath');
      if (!existsSync(desktop)) {
        assert.notEqual(process.env.CI, 'true', `no desktop game at ${desktop}`);
        tt.skip(`no desktop game at ${desktop} (make build)`);
        return;
      }
      const seed = '20260101';
      const runDesktop = (scene) => new Promise((resolve, reject) => {
        const proc = spawn(desktop, ['--headless', '--scene', scene, '--seconds', '60', '--verbose'],
          { env: { ...process.env, DOTPATH_ENDLESS_SEED: seed }, stdio: ['ignore', 'pipe', 'pipe'] });
        let out = '';
        proc.stdout.on('data', (d) => { out += d; });
        proc.stderr.on('data', (d) => { out += d; });
        proc.once('exit', (code) => (code === 0 ? resolve(out.split('\n')) : reject(new Error(`desktop ${scene}: ${code}\n${out}`))));
      });
      const boardOf = (log) => {
        const line = log.find((l) => l.includes('Board made: '));
        return line && JSON.parse(line.slice(line.indexOf('Board made: ') + 12));
      };
      const making = (log) => log.find((l) => l.includes('Making '));
      const c = await openBrowser();
      try {
        await c.page.addInitScript((value) => {
          window.Module = { preRun: [() => { ENV.DOTPATH_ENDLESS_SEED = value; }] };
        }, seed);
        await c.page.goto(server.url);
        await boardsDrawn(c.page, 1);
        // Out of the first run's tutorial, to the home screen.
        await c.page.touchscreen.tap(195, 780);
        await step(c, '31-seed-home', back(c), '01_Home', { settle: 1500 });
        const { endless } = await modeButtons(c);
        await step(c, '31-seed-endless', tap(c, endless), '03_Endless');
        let from = c.log.length;
        await step(c, '31-seed-endless-board', tap(c, at.play), '03a_EndlessGame', { settle: 300 });
        await madeBoardShown(c, from, await c.page.evaluate(() => Module.boardsDrawn.length) - 1, 0).catch(() => {});
        for (const end = Date.now() + 30000; !madeBoard(c, from); await c.page.waitForTimeout(50)) assert.ok(Date.now() < end);
        const webEndless = { levels: [madeBoard(c, from)] }, webEndlessLine = making(c.log.slice(from));
        const deskEndless = await runDesktop('03a_EndlessGame');
        assert.equal(webEndlessLine.replace(/^.*Making/, ''), making(deskEndless).replace(/^.*Making/, ''));
        assert.deepEqual(webEndless, boardOf(deskEndless), 'the endless board differs from the desktop one');

        await step(c, '31-seed-endless-back', back(c), '03_Endless');
        await step(c, '31-seed-home-again', back(c), '01_Home', { settle: 1500 });
        const { daily } = await modeButtons(c);
        from = c.log.length;
        await step(c, '31-seed-daily', tap(c, daily), '04_Daily', { settle: 300 });
        for (const end = Date.now() + 30000; !madeBoard(c, from); await c.page.waitForTimeout(50)) assert.ok(Date.now() < end);
        const webDaily = { levels: [madeBoard(c, from)] }, webDailyLine = making(c.log.slice(from));
        let deskDaily = await runDesktop('04_Daily');
        // A day that turned between the two runs changes the seed: once more.
        if (making(deskDaily).replace(/^.*Making/, '') !== webDailyLine.replace(/^.*Making/, '')) deskDaily = await runDesktop('04_Daily');
        assert.equal(webDailyLine.replace(/^.*Making/, ''), making(deskDaily).replace(/^.*Making/, ''));
        assert.deepEqual(webDaily, boardOf(deskDaily), 'the daily board differs from the desktop one');
        figures.sameBoardsAsDesktop = { endless: webEndlessLine.replace(/^.*Making /, ''), daily: webDailyLine.replace(/^.*Making /, '') };
      } finally {
        await c.close();
      }
    });

    await t.test('a new build at the same address: taken after one reload with a toast, the old copy removed', async () => {
      const dir = mkdtempSync(path.join(tmpdir(), 'dotpath-update-'));
      const a = path.join(dir, 'a'), bDir = path.join(dir, 'b'), live = path.join(dir, 'live');
      cpSync(site, a, { recursive: true });
      symlinkSync(a, live);
      const s2 = await startServer(live);
      const u = await openBrowser();
      try {
        await u.page.goto(s2.url);
        await boardsDrawn(u.page, 1);
        await u.page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 15000 });
        const keys = () => u.page.evaluate(() => caches.keys());
        const first = await keys();
        assert.equal(first.length, 1, `caches: ${first}`);
        // The second build: the same files under a new version stamp.
        cpSync(a, bDir, { recursive: true });
        const sw = readFileSync(path.join(bDir, 'sw.js'), 'utf8');
        writeFileSync(path.join(bDir, 'sw.js'), sw.replace(first[0], first[0] + 'b'));
        for (const ext of ['.gz', '.br']) rmSync(path.join(bDir, 'sw.js' + ext), { force: true });
        rmSync(live);
        symlinkSync(bDir, live);
        // The next start is the old copy, at once; the new one installs behind it and says so.
        await u.page.reload();
        await boardsDrawn(u.page, 1);
        await u.page.waitForSelector('#update', { state: 'visible', timeout: 20000 });
        await u.page.screenshot({ path: path.join(artefacts, '32-update-toast.png') });
        // The toast comes as the new worker starts to activate; the old copy goes just after.
        for (const end = Date.now() + 5000; (await keys()).length > 1 && Date.now() < end;) await u.page.waitForTimeout(200);
        assert.deepEqual(await keys(), [first[0] + 'b'], 'the old copy is still kept');
        // The toast reloads into the new build.
        await u.page.touchscreen.tap(195, 844 - 50);
        await u.page.waitForFunction(() => window.Module && Module.framesDrawn > 10, null, { timeout: 20000 });
        assert.ok(!(await u.page.isVisible('#update')), 'the toast again after the new build started');
        assert.deepEqual(await keys(), [first[0] + 'b']);
        assert.deepEqual(u.errors, []);
      } finally {
        await u.close();
        stopServer(s2);
        rmSync(dir, { recursive: true, force: true });
      }
    });
  } finally {
    writeFileSync(path.join(artefacts, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
    writeFileSync(path.join(artefacts, 'console.log'), b.log.join('\n') + '\n');
    console.log('figures: ' + JSON.stringify(figures));
    await b.close();
    stopServer(server);
  }
});
