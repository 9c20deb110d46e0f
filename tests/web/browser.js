// What the browser tests share: a static server on 127.0.0.1 for the built site (and any other
// folder the test names), Debian's chromium driven headless through puppeteer-core with WebGL2
// on SwiftShader, and the console errors and uncaught exceptions of its pages.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const Types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.wav': 'audio/wav',
};

// Serves `roots` (URL prefix -> folder) on a free port; resolves to { url, close }.
function serve(roots) {
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    for (const [prefix, folder] of Object.entries(roots)) {
      if (!pathname.startsWith(prefix)) continue;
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
function launch(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.VESK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    protocolTimeout: 600000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', ...extraArgs],
  });
}

// A new page whose console errors and uncaught exceptions are collected in `problems`.
async function watchedPage(browser, problems) {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  return page;
}

// Waits until the page's title is "vesk2002: ready" (resolves) or an error (rejects).
async function waitReady(page, timeoutMs) {
  await page.waitForFunction(
    () => document.title === 'vesk2002: ready' || document.title.startsWith('vesk2002: error'),
    { timeout: timeoutMs, polling: 100 });
  const title = await page.title();
  if (title !== 'vesk2002: ready') throw new Error(title);
}

// Runs `body` and exits with 0 when it resolves, 1 (with the reason) when it rejects.
function main(body) {
  body().then(() => process.exit(0), (error) => {
    console.error(error && error.stack ? error.stack : String(error));
    process.exit(1);
  });
}

module.exports = { serve, launch, watchedPage, waitReady, main };
