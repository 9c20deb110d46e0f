// The live show when the canvas's WebGL context is lost (WEBGL_lose_context stands in for a GPU
// reset): lost at ShowTime 6 s, the page says why in one line and the music plays on; given back
// a second later, the show's pictures are on the canvas again within 3 s, at the moment the
// music is at, and the music never stopped. A context never given back: the page says so and
// offers a reload, which brings the start screen back. No console warning or error but the
// browser's own note of the loss the test asks for.
// Usage: node context_loss.test.js BUILD_DIR WEB_DIR
'use strict';

const {
  browserTest, countColour, logFrames, openStartScreen, TitlePurple, waitEnded,
} = require('./browser');

const Rate = 44100;
const LostNote = /CONTEXT_LOST_WEBGL: loseContext/;

// The share of the canvas's pixels that have `colour`.
async function colourShare(page, colour) {
  const size = await page.evaluate(() => document.getElementById('canvas').width * document.getElementById('canvas').height);
  return (await countColour(page, colour)) / size;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens the page, presses OK and waits until the music is `seconds` in.
async function showAt(newPage, url, seconds) {
  const page = await newPage({ expected: LostNote });
  await page.setViewport({ width: 640, height: 480 });
  await page.evaluateOnNewDocument(logFrames);
  await openStartScreen(page, `${url}/index.html`);
  await page.click('#ok');
  await page.waitForFunction((frames) => window.vesk2002?.sound?.().heardFrames >= frames,
    { timeout: 120000, polling: 50 }, seconds * Rate);
  return page;
}

function loseContext(page) {
  return page.evaluate(() => {
    window.loseContext = document.getElementById('canvas').getContext('webgl2')
      .getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
}

const sound = (page) => page.evaluate(() => window.vesk2002.sound());
const notice = (page) => page.evaluate(() => {
  const element = document.getElementById('notice');
  return element.hidden ? '' : element.textContent;
});

browserTest({}, async ({ url, newPage, problems }) => {
  const page = await showAt(newPage, url, 6);
  const before = await sound(page);
  await loseContext(page);
  await sleep(1000);
  const lostSays = await notice(page);
  const framesWhileLost = await page.evaluate(() => window.frameLog.length);
  const restoredAt = Date.now();
  await page.evaluate(() => window.loseContext.restoreContext());
  console.log(`while lost the page says "${lostSays}"`);
  if (!/lost/.test(lostSays) || /\n/.test(lostSays)) problems.push(`while lost the page says "${lostSays}"`);

  // The pictures are back: frames drawn again, and the title's purple on most of the canvas.
  let share = 0;
  while (share < 0.25 && Date.now() - restoredAt < 3000) {
    await sleep(100);
    share = await colourShare(page, TitlePurple);
  }
  const back = (Date.now() - restoredAt) / 1000;
  const drawnAfter = await page.evaluate((from) => window.frameLog.length - from, framesWhileLost);
  console.log(`${(100 * share).toFixed(0)} % of the canvas is the title's purple ${back.toFixed(1)} s after the restore, ${drawnAfter} frames drawn`);
  if (share < 0.25) problems.push(`3 s after the restore only ${(100 * share).toFixed(1)} % of the canvas is the title's purple`);
  if (drawnAfter < 1) problems.push('no frame was drawn after the restore');
  if ((await notice(page)) !== '') problems.push(`after the restore the page still says "${await notice(page)}"`);

  // The music went on all along, and the show with it.
  await sleep(1000);
  const after = await sound(page);
  const heard = (after.heardFrames - before.heardFrames) / Rate;
  const elapsed = after.time - before.time;
  const starved = after.starvedFrames - before.starvedFrames;
  console.log(`${heard.toFixed(2)} s of music heard over ${elapsed.toFixed(2)} s, ${starved} frames starved `
    + `(${before.starvedFrames} before the loss)`);
  if (after.state !== 'running') problems.push(`the AudioContext is ${after.state}`);
  if (!(heard > elapsed - 0.5)) problems.push(`${heard.toFixed(2)} s of music heard over ${elapsed.toFixed(2)} s`);
  if (starved > Rate / 10) problems.push(`the worklet ran out of blocks for ${starved} frames`);
  await page.keyboard.press('Escape');
  await waitEnded(page);
  await page.close();

  // Never given back: the page says so and offers a reload.
  const forsaken = await showAt(newPage, url, 2);
  await loseContext(forsaken);
  await forsaken.waitForSelector('#reload', { visible: true, timeout: 20000 })
    .catch(() => problems.push('a context never given back brought no reload'));
  const forsakenSays = await notice(forsaken);
  console.log(`a context never given back: "${forsakenSays}"`);
  if (!/reload/i.test(forsakenSays)) problems.push(`a context never given back: the page says "${forsakenSays}"`);
  await Promise.all([forsaken.waitForNavigation(), forsaken.click('#reload')]);
  await forsaken.waitForSelector('#ok', { visible: true, timeout: 120000 });
  await forsaken.close();
  return 'a lost context comes back with the show where the music is, and one that never does offers a reload';
});
