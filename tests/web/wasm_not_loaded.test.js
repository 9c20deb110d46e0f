// A page whose WebAssembly does not load (the file missing, cut short or not WebAssembly at all,
// or a browser without WebAssembly) says so in one sentence, with the page's title saying it
// failed, and offers nothing: no start screen, no exception. The only console lines allowed are
// the browser's own report of the missing file and the loader's warnings of what it could not
// load.
// Usage: node wasm_not_loaded.test.js BUILD_DIR WEB_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const { browserTest } = require('./browser');

// The browser's report of the missing file, and the loader's warnings of what it could not load.
const LoaderComplaints = new RegExp('status of 404|request failed: .*\\.wasm$|console warning: '
  + '(wasm streaming compile failed|falling back to ArrayBuffer|failed to asynchronously prepare wasm|Aborted\\()');

// How the .wasm request is answered (null: the browser has no WebAssembly).
function cases(wasm) {
  return [
    { name: 'missing', reply: { status: 404, body: '' } },
    { name: 'cut short', reply: { status: 200, contentType: 'application/wasm', body: wasm.subarray(0, wasm.length / 2) } },
    { name: 'not WebAssembly', reply: { status: 200, contentType: 'application/wasm', body: 'not a module' } },
    { name: 'no WebAssembly in the browser', reply: null },
  ];
}

browserTest({}, async ({ web, url, newPage, problems }) => {
  const wasm = fs.readFileSync(path.join(web, 'site', 'vesk2002.wasm'));
  for (const { name, reply } of cases(wasm)) {
    for (const query of ['', '?at=10&size=640x480']) {
      const page = await newPage({ expected: LoaderComplaints });
      if (reply === null) {
        await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      } else {
        await page.setRequestInterception(true);
        page.on('request', (request) => (request.url().endsWith('.wasm') ? request.respond(reply) : request.continue()));
      }
      await page.goto(`${url}/index.html${query}`);
      const where = `${name}, index.html${query}`;
      await page.waitForFunction(() => document.title.startsWith('vesk2002: error'), { timeout: 60000 })
        .catch(async () => problems.push(`${where}: the page's title stays "${await page.title()}"`));
      const shown = await page.evaluate(() => ({
        notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
        start: !document.getElementById('start').hidden,
      }));
      if (!/^[A-Z][^.!?]*WebAssembly[^.!?]*\.$/.test(shown.notice)) {
        problems.push(`${where}: the page says "${shown.notice}"`);
      }
      if (shown.start) problems.push(`${where}: the start screen is offered`);
      await page.close();
    }
  }
  return 'a page whose WebAssembly does not load says so in one sentence and nothing fails';
});
