// What the browser tests share: a static server on 127.0.0.1 for the built site (and any other
// folder the test names), Debian's chromium driven headless through puppeteer-core with WebGL2
// on SwiftShader, the console errors and uncaught exceptions of its pages, and the page's steps
// every test takes (the start screen, the end of the show).
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const Types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.wav': 'audio/wav',
};

// Passes `request` on to the server at `origin` (http://host:port) and its answer back as it
// came, headers included.
function forward(request, response, origin) {
  const upstream = http.get(new URL(request.url, origin), (answer) => {
    response.writeHead(answer.statusCode, answer.headers);
    answer.pipe(response);
  });
  upstream.on('error', () => {
    response.writeHead(502);
    response.end();
  });
}

// Serves `roots` (URL prefix -> folder, or the http:// address of another server to forward to)
// on a free port; resolves to { url, close }.
function serve(roots) {
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    for (const [prefix, folder] of Object.entries(roots)) {
      if (!pathname.startsWith(prefix)) continue;
      if (folder.startsWith('http://')) {
        forward(request, response, folder);
        return;
      }
      const relative = pathname.slice(prefix.length) || 'index.html';
      const file = path.resolve(folder, relative);
      if (!file.startsWith(path.resolve(folder) + path.sep)) break;
      fs.readFile(file, (error, bytes) => {
        if (error) {
          response.writeHead(404);
          response.end();
          return;
        }
        response.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
        response.end(bytes);
      });
      return;
    }
    response.writeHead(404);
    response.end();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Chromium headless with WebGL2 through ANGLE on SwiftShader; `extraArgs` add to the flags.
// With VESK_BROWSER=firefox, Firefox ESR instead, in a window on $DISPLAY (headless, it offers
// no WebGL), drawing WebGL2 through Mesa; WebGL in the page's own process, which drew the run-up
// of a still about six times as fast here as in a separate one. `unthrottled` lifts the
// browser's own frame limit (animation frames as fast as it can make them, not at the display's
// refresh): for benchmarks that compare the page's drawing with the native show's.
function launch(extraArgs = [], { unthrottled = false } = {}) {
  if (process.env.VESK_BROWSER === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: false,
      protocolTimeout: 600000,
      args: extraArgs,
      extraPrefsFirefox: {
        'webgl.out-of-process': false,
        ...(unthrottled ? { 'layout.frame_rate': 0 } : {}),
      },
    });
  }
  return puppeteer.launch({
    executablePath: process.env.VESK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    protocolTimeout: 600000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required',
      ...(unthrottled ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : []), ...extraArgs],
  });
}

// A new page whose console warnings and errors, uncaught exceptions and failed requests are
// collected in `problems`, but for those console lines and failed requests matching `expected`
// (those the test provokes, such as a missing file): a normal run leaves the console quiet.
async function watchedPage(browser, problems, { expected = null } = {}) {
  const page = await browser.newPage();
  const report = (problem) => {
    if (expected === null || !expected.test(problem)) problems.push(problem);
  };
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      report(`console ${message.type() === 'warn' ? 'warning' : 'error'}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => report(`request failed: ${request.url()}`));
  return page;
}

// Waits until the page's title is "vesk2002: ready" (resolves) or an error (rejects). Polled in
// short calls: one long wait is one protocol call, which the protocol's timeout would end in a
// browser drawing a long still slowly (Firefox).
async function waitReady(page, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const title = await page.title();
    if (title === 'vesk2002: ready') return;
    if (title.startsWith('vesk2002: error')) throw new Error(title);
    if (Date.now() > until) throw new Error(`not ready within ${timeoutMs / 1000} s: "${title}"`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// Given to page.evaluateOnNewDocument: logs every frame the show draws in window.frameLog, when
// it starts (`at`, performance.now()), whether it is drawn inside an animation frame and which
// (`tick`, the animation frame's time); and every animation frame the page gets in
// window.animationTicks (their times), the frames the browser shows. The show module's frame
// routine is wrapped once the page has created the module; the loader assigns the routine to the
// module again on its first call, so the wrapper stays through a setter.
function logFrames() {
  window.frameLog = [];
  window.animationTicks = [];
  let tick = null;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    tick = time;
    try {
      callback(time);
    } finally {
      tick = null;
    }
  });
  const count = (time) => {
    window.animationTicks.push(time);
    request(count);
  };
  request(count);
  const wrap = (vesk) => {
    let frame = vesk._vesk_live_frame;
    Object.defineProperty(vesk, '_vesk_live_frame', {
      get: () => (...args) => {
        window.frameLog.push({ at: performance.now(), animation: tick !== null, tick });
        return frame(...args);
      },
      set: (value) => { frame = value; },
    });
    return vesk;
  };
  let create;
  Object.defineProperty(window, 'createVesk', {
    configurable: true,
    get: () => create,
    set: (value) => { create = (...args) => value(...args).then(wrap); },
  });
}

// The title's clear colour, 0x1B0B1B, over most of the canvas in the title's first seconds.
const TitlePurple = [0x1B, 0x0B, 0x1B];

// How many of the canvas's pixels have `colour` (within 2 levels).
function countColour(page, colour) {
  return page.evaluate((rgb) => {
    const shown = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = shown.width;
    copy.height = shown.height;
    const context = copy.getContext('2d');
    context.drawImage(shown, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - rgb[0]) <= 2 && Math.abs(data[i + 1] - rgb[1]) <= 2
        && Math.abs(data[i + 2] - rgb[2]) <= 2) count++;
    }
    return count;
  }, colour);
}

// Opens the page at `url` and waits for its start screen.
async function openStartScreen(page, url) {
  await page.goto(url);
  await page.waitForSelector('#ok', { visible: true, timeout: 120000 });
}

// Waits until the page says the show has ended.
async function waitEnded(page) {
  await page.waitForFunction(() => document.title === 'vesk2002: ended', { timeout: 30000 });
}

// Runs `body({ url, browser, newPage, problems })` with WEB_DIR/site served at `url` (and
// `roots`, URL prefix -> folder, beside it) and chromium started with `args` added to its flags;
// closes both after. With VESK_SITE_URL set, the site comes from the server at that address
// instead, as that server serves it: forwarded, so the test's own folders stay on the page's
// origin. `newPage(options)` opens a watchedPage: what goes wrong on it goes to `problems`, where
// `body` may add its own; the run fails with all of them, else resolves to what `body` resolved
// to.
async function inBrowser(web, { roots = {}, args = [] }, body) {
  const server = await serve({ ...roots, '/': process.env.VESK_SITE_URL || path.join(web, 'site') });
  const browser = await launch(args);
  const problems = [];
  let result;
  try {
    const newPage = (options) => watchedPage(browser, problems, options);
    result = await body({ url: server.url, browser, problems, newPage });
  } finally {
    await browser.close();
    await server.close();
  }
  if (problems.length) throw new Error(problems.join('\n'));
  return result;
}

// Runs `body({ build, web })` with the test's arguments (BUILD_DIR WEB_DIR, as absolute paths)
// and exits with 0 when it resolves (printing what it resolved to: what passed), 1 (with the
// reason) when it rejects.
function main(body) {
  const [build, web] = process.argv.slice(2).map((p) => path.resolve(p));
  body({ build, web }).then((passed) => {
    if (passed) console.log(passed);
    process.exit(0);
  }, (error) => {
    console.error(error && error.stack ? error.stack : String(error));
    process.exit(1);
  });
}

// A test that needs only the site: main() around inBrowser(), `body` given the folders as well.
function browserTest(options, body) {
  main((folders) => inBrowser(folders.web, options, (context) => body({ ...folders, ...context })));
}

module.exports = {
  serve, launch, watchedPage, waitReady, logFrames, TitlePurple, countColour, openStartScreen, waitEnded,
  inBrowser, main, browserTest,
};
