// The page on a phone held upright (390 × 844 CSS pixels, 3 device pixels to one, touch, no
// keyboard): the layout is the phone's width (nothing wider than the viewport), the start
// screen fits, the "window" mode is the viewport in device pixels (1170x2532); OK by a tap
// starts the show, whose whole canvas is inside the viewport, upright and turned sideways; a tap
// on the show brings up its controls, "wireframe" switches the drawing (and back) and "end" ends
// the show.
// No console warning or error on the way.
// Usage: node phone.test.js BUILD_DIR WEB_DIR
'use strict';

const {
  browserTest, countColour, logFrames, openStartScreen, TitlePurple, waitEnded,
} = require('./browser');

const Upright = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const Sideways = { ...Upright, width: 844, height: 390, isLandscape: true };

// Where the page's parts are, in CSS pixels, and how wide its layout is.
function layout(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const element = document.getElementById(id);
      if (element.hidden) return null;
      const rect = element.getBoundingClientRect();
      return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
    };
    return {
      view: [window.innerWidth, window.innerHeight],
      scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      start: box('start'),
      canvas: box('canvas'),
    };
  });
}

function inside(box, [width, height]) {
  return box !== null && box.left >= 0 && box.top >= 0 && box.right <= width + 0.5
    && box.bottom <= height + 0.5;
}


function checkLayout(problems, where, seen, part) {
  const line = `${where}: viewport ${seen.view.join('x')}, layout ${seen.scroll.join('x')}, ${part} ${JSON.stringify(seen[part])}`;
  console.log(line);
  if (seen.scroll[0] > seen.view[0] || seen.scroll[1] > seen.view[1]) problems.push(`${line}: the layout is wider than the viewport`);
  if (!inside(seen[part], seen.view)) problems.push(`${line}: the ${part} is not inside the viewport`);
}

browserTest({}, async ({ url, newPage, problems }) => {
  const page = await newPage();
  await page.evaluateOnNewDocument(logFrames);
  await page.emulate({ viewport: Upright, userAgent: await page.browser().userAgent() });
  await openStartScreen(page, `${url}/index.html`);
  checkLayout(problems, 'the start screen', await layout(page), 'start');
  const modes = await page.$$eval('#modes option', (options) => options.map((option) => option.value));
  if (!modes.some((mode) => mode.startsWith('1170x2532  32bpp'))) {
    problems.push(`no mode of the viewport's device pixels (1170x2532): ${modes.join(', ')}`);
  }

  await page.tap('#ok');
  await page.waitForFunction(() => document.title === 'vesk2002: playing', { timeout: 120000 });
  checkLayout(problems, 'the show upright', await layout(page), 'canvas');
  await page.setViewport(Sideways);
  // Refitted once the page has seen the turn (a resize event).
  await page.waitForFunction(() => document.getElementById('canvas').getBoundingClientRect().height === 390,
    { timeout: 10000 }).catch(() => {});
  const sideways = await layout(page);
  checkLayout(problems, 'the show sideways', sideways, 'canvas');
  // Refitted: as tall as the viewport (640 × 480 at 390 px high is 520 px wide).
  if (Math.round(sideways.canvas.bottom - sideways.canvas.top) !== 390) {
    problems.push(`sideways the canvas is ${sideways.canvas.bottom - sideways.canvas.top} px high, not 390`);
  }
  await page.setViewport(Upright);
  await page.waitForFunction(() => window.innerWidth === 390, { timeout: 10000 });

  // A tap on the show brings up its controls; they fade when left alone.
  await page.touchscreen.tap(195, 422);
  await page.waitForSelector('#controls:not(.faded) #end', { visible: true, timeout: 5000 });
  await page.waitForSelector('#controls.faded', { timeout: 10000 })
    .catch(() => problems.push('the controls did not fade'));
  await page.touchscreen.tap(195, 422);
  await page.waitForSelector('#controls:not(.faded) #wireframe', { visible: true, timeout: 5000 });
  // The title's wall has grown over the purple by now; in wireframe the purple shows between
  // its edges. The wall grows over the purple through these seconds, so wireframe is compared
  // with the solid drawing after it (more wall, less purple), not before: each count a second
  // and a few frames drawn after its tap.
  await page.waitForFunction(() => window.vesk2002.sound().heardFrames > 12 * 44100, { timeout: 60000 });
  const afterTap = async (selector) => {
    const drawn = await page.evaluate(() => window.frameLog.length);
    await page.tap(selector);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.waitForFunction((before) => window.frameLog.length >= before + 3, { timeout: 30000 }, drawn);
    return countColour(page, TitlePurple);
  };
  const wireframe = await afterTap('#wireframe');
  const solid = await afterTap('#wireframe');
  console.log(`purple pixels: ${wireframe} in wireframe, ${solid} solid again`);
  if (!(wireframe > solid + 640 * 480 / 10)) problems.push('the wireframe control did not switch the drawing');
  await page.tap('#end');
  await waitEnded(page);
  await page.close();
  return 'a phone upright sees the whole page and the whole show, turns it, and ends it by touch';
});
