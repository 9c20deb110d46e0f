// The processor time the live page takes in headless Chromium (WebGL2 on SwiftShader): the page
// in a 640 × 480 window, that mode chosen, fullscreen and the retrace unticked, OK pressed, with
// and without background mode; over ShowTime 5-15 s, the processor seconds a second of the whole
// browser (every process it started: the page, the GPU process that draws) and the frames drawn
// a second.
// Usage: NODE_PATH=WEB_DIR/node/node_modules node bench/web_cpu_time.js WEB_DIR [ROUNDS]
//   One line per round and mode: "MODE: C processor s/s, F frames/s".
'use strict';

const fs = require('fs');
const path = require('path');
const { serve, launch, logFrames, openStartScreen } = require('../tests/web/browser');

const TicksPerSecond = 100;  // the kernel's clock ticks in /proc/PID/stat

// The processor time (s) of `root` and every process under it.
function treeSeconds(root) {
  const parents = new Map();
  const used = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(entry), Number(fields[1]));
    used.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  const inTree = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at)) if (at === root) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, spent] of used) if (inTree(pid)) ticks += spent;
  return ticks / TicksPerSecond;
}

async function measure(browser, url, background) {
  const page = await browser.newPage();
  await page.setViewport({ width: 640, height: 480 });
  await page.evaluateOnNewDocument(logFrames);
  await openStartScreen(page, url);
  await page.evaluate((ticked) => {
    document.getElementById('fullscreen').checked = false;
    document.getElementById('retrace').checked = false;
    document.getElementById('background').checked = ticked;
  }, background);
  await page.click('#ok');
  const heard = (seconds) => page.waitForFunction(
    (frames) => window.vesk2002?.sound?.().heardFrames >= frames, { timeout: 120000, polling: 50 },
    seconds * 44100);
  await heard(5);
  const from = { cpu: treeSeconds(browser.process().pid), at: Date.now(),
    frames: await page.evaluate(() => window.frameLog.length) };
  await heard(15);
  const to = { cpu: treeSeconds(browser.process().pid), at: Date.now(),
    frames: await page.evaluate(() => window.frameLog.length) };
  await page.close();
  const seconds = (to.at - from.at) / 1000;
  return { cpu: (to.cpu - from.cpu) / seconds, fps: (to.frames - from.frames) / seconds };
}

(async () => {
  const [web, rounds = '1'] = process.argv.slice(2);
  const server = await serve({ '/': path.join(path.resolve(web), 'site') });
  const browser = await launch();
  try {
    for (let round = 0; round < Number(rounds); round++) {
      for (const [mode, background] of [['default', false], ['background', true]]) {
        const result = await measure(browser, `${server.url}/index.html`, background);
        console.log(`${mode}: ${result.cpu.toFixed(2)} processor s/s, ${result.fps.toFixed(1)} frames/s`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => {
  console.error(error && error.stack ? error.stack : String(error));
  process.exit(1);
});
