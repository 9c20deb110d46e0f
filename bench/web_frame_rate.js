// The live page's frame rate in headless Chromium (WebGL2 on SwiftShader): the page at WxH,
// OK pressed, every animation frame's time logged; prints frames/s over ShowTime 26-34 s (the
// parts and the first flash), ShowTime counted from the frame after the three loading frames,
// and the time from OK to the first frame of the show.
// Usage: NODE_PATH=WEB_DIR/node/node_modules node bench/web_frame_rate.js WEB_DIR WxH...
//   (WEB_DIR: where scripts/build-web.sh or the browser tests put the site, e.g. build/web)
'use strict';

const path = require('path');
const { serve, launch } = require('../tests/web/browser');

const LoadingFrames = 3;

async function measure(browser, url, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument(() => {
    window.frameTimes = [];
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      window.frameTimes.push(performance.now());
      callback(time);
    });
  });
  await page.goto(url);
  await page.waitForSelector('#ok', { visible: true, timeout: 120000 });
  const okAt = await page.evaluate(() => performance.now());
  await page.click('#ok');
  await new Promise((resolve) => setTimeout(resolve, 36000));
  const times = await page.evaluate(() => window.frameTimes);
  await page.close();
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
      const result = await measure(browser, `${server.url}/index.html`, width, height);
      console.log(`${size}: ${result.fps.toFixed(1)} frames/s over ShowTime 26-34 s; `
        + `first frame of the show ${result.firstFrame.toFixed(2)} s after OK`);
    }
  } finally {
    await browser.close();
    await server.close();
  }
})();
