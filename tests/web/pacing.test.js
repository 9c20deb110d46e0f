// How the live page asks for its frames, by the start screen's choices: every frame is drawn
// inside an animation frame, never two in one, so every frame drawn is one the browser shows;
// with the retrace unticked (fullscreen or not) the page draws in every animation frame it gets
// (frames drawn and frames shown a second within 10 %); background mode in a window leaves at
// least one animation frame out after each frame drawn. Counted, not timed: the first 20 frames of each show, then the frames drawn
// against the animation frames over the next 40.
// Usage: node pacing.test.js BUILD_DIR WEB_DIR
'use strict';

const { browserTest, logFrames, openStartScreen, waitEnded } = require('./browser');

const Frames = 20;
const Counted = 40;
// The share of the animation frames each choice draws in.
const Cases = [
  { boxes: { background: false, fullscreen: true, retrace: true }, share: [0.9, 1.1] },
  { boxes: { background: false, fullscreen: true, retrace: false }, share: [0.9, 1.1] },
  { boxes: { background: false, fullscreen: false, retrace: false }, share: [0.9, 1.1] },
  { boxes: { background: true, fullscreen: false, retrace: false }, share: [0.05, 0.6] },
];

browserTest({}, async ({ url, newPage, problems }) => {
  for (const { boxes, share } of Cases) {
    const page = await newPage();
    await page.evaluateOnNewDocument(logFrames);
    await openStartScreen(page, `${url}/index.html`);
    await page.evaluate((ticks) => {
      for (const [id, ticked] of Object.entries(ticks)) document.getElementById(id).checked = ticked;
    }, boxes);
    await page.click('#ok');
    await page.waitForFunction((count) => window.frameLog.length >= count, { timeout: 300000 },
      Frames + Counted);
    const seen = await page.evaluate((first, counted) => {
      const frames = window.frameLog.slice(0, first + counted);
      const ticks = new Set(frames.map((frame) => frame.tick));
      const from = frames[first].at;
      const to = frames[first + counted - 1].at;
      return {
        outside: frames.filter((frame) => !frame.animation).length,
        sharing: frames.length - ticks.size,
        drawn: counted - 1,
        shown: window.animationTicks.filter((time) => time > from && time <= to).length,
      };
    }, Frames, Counted);
    const drawnShare = seen.drawn / seen.shown;
    const line = `${JSON.stringify(boxes)}: ${seen.outside} frames outside animation frames, `
      + `${seen.sharing} sharing one; ${seen.drawn} drawn in ${seen.shown} animation frames (${drawnShare.toFixed(2)})`;
    console.log(line);
    if (seen.outside !== 0 || seen.sharing !== 0 || !(drawnShare >= share[0] && drawnShare <= share[1])) {
      problems.push(line);
    }
    await page.keyboard.press('Escape');
    await waitEnded(page);
    await page.close();
  }
  return 'every frame drawn is shown: one per animation frame, fewer in background mode';
});
