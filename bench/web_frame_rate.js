// The live page's frame rate in headless Chromium (WebGL2 on SwiftShader): the page in a window
// of WxH, the mode of that size chosen on the start screen, OK pressed; every frame the show
// draws is timed. Prints frames/s over ShowTime 26-34 s (the parts and the first flash), ShowTime
// counted from the first frame after the loading frames, and the time from OK to that frame.
// Each size is measured twice: paced by animation frames (the retrace ticked, the default) and as
// fast as the browser lets the page draw (the retrace unticked).
// Usage: NODE_PATH=WEB_DIR/node/node_modules node bench/web_frame_rate.js WEB_DIR WxH...
//   (WEB_DIR: where scripts/build-web.sh or the browser tests put the site, e.g. build/web)
//   One line per size and pacing: "WxH PACING: F frames/s over ShowTime 26-34 s; first frame of
//   the show S s after OK" (bench/web_native_frame_rate.sh reads it).
'use strict';

const path = require('path');
const { serve, launch, logFrames, openStartScreen } = require('../tests/web/browser');

const LoadingFrames = 3;
const Pacings = { animation: true, unpaced: false };

async function measure(browser, url, width, height, retrace) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument(logFrames);
  await openStartScreen(page, url);
  const chosen = await page.evaluate((size, tick) => {
    const modes = document.getElementById('modes');
    const mode = Array.from(modes.options).find((option) => option.value.startsWith(`${size}  32bpp`));
    if (mode === undefined) return false;
    modes.value = mode.value;
    document.getElementById('retrace').checked = tick;
    return true;
  }, `${width}x${height}`, retrace);
  if (!chosen) throw new Error(`the start screen offers no ${width}x${height} in 32 bits`);
  const okAt = await page.evaluate(() => performance.now());
  await page.click('#ok');
  await new Promise((resolve) => setTimeout(resolve, 36000));
  const { times, buffer } = await page.evaluate(() => ({
    times: window.frameLog.map((frame) => frame.at),
    buffer: [document.getElementById('canvas').width, document.getElementById('canvas').height],
  }));
  await page.close();
  if (buffer[0] !== width || buffer[1] !== height) throw new Error(`the show drew at ${buffer}`);
  const start = times[LoadingFrames];
  const span = times.filter((t) => t - start >= 26000 && t - start < 34000);
  return { firstFrame: (start - okAt) / 1000, fps: span.length / 8 };
}

(async () => {
  const [web, ...sizes] = process.argv.slice(2);
  const server = await serve({ '/': path.join(path.resolve(web), 'site') });
  const browser = await launch();
  try {
    for (const size of sizes) {
      const [width, height] = size.split('x').map(Number);
      for (const [pacing, retrace] of Object.entries(Pacings)) {
        const result = await measure(browser, `${server.url}/index.html`, width, height, retrace);
        console.log(`${size} ${pacing}: ${result.fps.toFixed(1)} frames/s over ShowTime 26-34 s; `
          + `first frame of the show ${result.firstFrame.toFixed(2)} s after OK`);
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
