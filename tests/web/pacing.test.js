// How the live page asks for its frames, by the start screen's choices: waiting for the retrace
// (fullscreen and "w8 4 vert.retrace" ticked) draws every frame inside an animation frame, so at
// most one per refresh; otherwise (the retrace unticked, or ticked in a window, where it does not
// apply) no frame waits for one: the page draws as fast as the browser lets it, also in
// background mode (a short pause between frames). Counted, not timed: the first 20 frames of each
// show, whatever the machine's speed.
// Usage: node pacing.test.js BUILD_DIR WEB_DIR
'use strict';

const { browserTest, logFrames, openStartScreen, waitEnded } = require('./browser');

const Frames = 20;
const Cases = [
  { boxes: { background: false, fullscreen: true, retrace: true }, inAnimationFrames: Frames },
  { boxes: { background: false, fullscreen: true, retrace: false }, inAnimationFrames: 0 },
  { boxes: { background: false, fullscreen: false, retrace: true }, inAnimationFrames: 0 },
  { boxes: { background: true, fullscreen: false, retrace: false }, inAnimationFrames: 0 },
];

browserTest({}, async ({ url, newPage, problems }) => {
  for (const { boxes, inAnimationFrames } of Cases) {
    const page = await newPage();
    await page.evaluateOnNewDocument(logFrames);
    await openStartScreen(page, `${url}/index.html`);
    await page.evaluate((ticks) => {
      for (const [id, ticked] of Object.entries(ticks)) document.getElementById(id).checked = ticked;
    }, boxes);
    await page.click('#ok');
    await page.waitForFunction((count) => window.frameLog.length >= count, { timeout: 120000 }, Frames);
    const paced = await page.evaluate((count) => window.frameLog.slice(0, count)
      .filter((frame) => frame.animation).length, Frames);
    console.log(`${JSON.stringify(boxes)}: ${paced} of the first ${Frames} frames inside animation frames`);
    if (paced !== inAnimationFrames) {
      problems.push(`${JSON.stringify(boxes)}: ${paced} of the first ${Frames} frames inside animation frames, not ${inAnimationFrames}`);
    }
    await page.keyboard.press('Escape');
    await waitEnded(page);
    await page.close();
  }
  return 'the page waits for animation frames only where the retrace is chosen';
});
