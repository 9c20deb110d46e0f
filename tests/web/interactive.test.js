// The page as a visitor uses it: the start screen offers OK and cancel; OK pressed twice before
// the page has handled the first (Enter, twice, on the focused button) starts one show, which
// says at once that it is starting: the title's purple is on the canvas within seconds, one frame
// per animation frame, and the music plays: the AudioContext runs and its worklet goes on
// consuming the mixer's blocks, without a gap, also while the tab is in the background, and
// unheard on the clock where the context stays suspended; the show hears the music as late as
// the output plays it; F2 draws in wireframe, Escape ends the show, closes the AudioContext, and
// the page says so; cancel ends it as well. No console warning or error, WebGL error or uncaught
// exception on the way.
// In Firefox (VESK_BROWSER=firefox) the same, but for the sound: Firefox has no sound device
// here and keeps its AudioContext suspended, so the page plays the music unheard on its clock;
// the checks there are on the music the show hears, and the cases that need a running context
// are Chromium's.
// Usage: node interactive.test.js BUILD_DIR WEB_DIR
'use strict';

const {
  browserTest, countColour, logFrames, openStartScreen, TitlePurple, waitEnded,
} = require('./browser');

const Firefox = process.env.VESK_BROWSER === 'firefox';


browserTest({}, async ({ url, browser, newPage, problems }) => {
  const page = await newPage();
  page.on('console', (message) => {
    if (/INVALID_|GL_OUT_OF|WebGL: /.test(message.text())) problems.push(`WebGL: ${message.text()}`);
  });
  await page.setViewport({ width: 640, height: 480 });
  await page.evaluateOnNewDocument(logFrames);
  await openStartScreen(page, `${url}/index.html`);
  const okAt = Date.now();
  // Both presses reach the page before it has handled the first.
  await page.focus('#ok');
  await Promise.all([page.keyboard.press('Enter'), page.keyboard.press('Enter')]);
  const starting = await page.evaluate(() => ({
    title: document.title,
    notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
  }));
  console.log(`right after OK the title is "${starting.title}" and the page says "${starting.notice}"`);
  if (!/^vesk2002: (starting|playing)$/.test(starting.title)) {
    problems.push(`right after OK the title is "${starting.title}"`);
  }
  if (starting.title === 'vesk2002: starting' && !/starting/.test(starting.notice)) {
    problems.push(`while the show starts the page says "${starting.notice}"`);
  }
  let purple = 0;
  while (purple < 640 * 480 / 4 && Date.now() - okAt < 60000) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    purple = await countColour(page, TitlePurple);
  }
  if (purple < 640 * 480 / 4) throw new Error('the title did not appear within 60 s of OK');
  console.log(`the title is on the canvas ${((Date.now() - okAt) / 1000).toFixed(1)} s after OK`);

  // In wireframe the wall's triangles leave the purple between their edges. The wall grows over
  // the title's first seconds: the check waits until it covers a fifth of the canvas.
  let solid = purple;
  while (640 * 480 - solid < 640 * 480 / 5 && Date.now() - okAt < 20000) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    solid = await countColour(page, TitlePurple);
  }
  // Read once two frames have been drawn after the key (a slow browser draws one a second).
  const drawn = await page.evaluate(() => window.frameLog.length);
  await page.keyboard.press('F2');
  await page.waitForFunction((count) => window.frameLog.length >= count + 2, { timeout: 30000 }, drawn);
  const wireframe = await countColour(page, TitlePurple);
  if (process.env.VESK_SCREENSHOT) await page.screenshot({ path: process.env.VESK_SCREENSHOT });
  console.log(`purple pixels: ${solid} solid, ${wireframe} in wireframe`);
  if (!(wireframe > solid + 640 * 480 / 10)) problems.push('F2 did not give wireframe');
  await page.keyboard.press('F1');

  // One show: never two frames in one animation frame, as two shows' loops would draw.
  const shared = await page.evaluate(() => window.frameLog.length
    - new Set(window.frameLog.map((frame) => frame.tick)).size);
  if (shared !== 0) problems.push(`${shared} frames were drawn in an animation frame already drawn in`);

  // The music is heard: the worklet plays block after block (a block is about 20 ms).
  const sound = () => page.evaluate(() => window.vesk2002.sound());
  // A context the browser keeps suspended (Firefox here) holds the music until the page gives up
  // on it and plays it unheard on its clock (3 s after the worklet is ready): measure after that.
  await page.waitForFunction(() => window.vesk2002.sound().state !== 'suspended', { timeout: 30000 });
  const before = await sound();
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const after = await sound();
  console.log(`sound: ${after.state}, ${after.blocksPlayed - before.blocksPlayed} blocks played in 2 s, `
    + `${after.time - before.time} s, ${after.heardFrames - before.heardFrames} frames heard`);
  if (!(after.heardFrames - before.heardFrames >= 44100)) {
    problems.push(`the show heard ${after.heardFrames - before.heardFrames} frames of music in 2 s`);
  }
  if (!Firefox && after.state !== 'running') problems.push(`the AudioContext is ${after.state}, not running`);
  if (!Firefox && !(after.blocksPlayed - before.blocksPlayed >= 50)) {
    problems.push(`the worklet played ${after.blocksPlayed - before.blocksPlayed} blocks in 2 s`);
  }

  // In the background (another tab in front) the animation frames stop, but the worklet's
  // reports keep the mixer going: the music plays on without a gap, and the show carries on
  // when the tab comes back.
  const other = await browser.newPage();
  await other.bringToFront();
  const hidden = await page.evaluate(() => document.hidden);
  const away = await sound();
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const back = await sound();
  await page.bringToFront();
  await other.close();
  console.log(`in the background (hidden: ${hidden}): ${back.blocksPlayed - away.blocksPlayed} blocks, `
    + `${back.heardFrames - away.heardFrames} frames heard in 4 s`);
  if (!hidden) problems.push('the page was not hidden behind another tab');
  if (!(back.heardFrames - away.heardFrames >= 3 * 44100)) {
    problems.push(`in the background the show heard ${back.heardFrames - away.heardFrames} frames in 4 s`);
  }
  if (!Firefox && !(back.blocksPlayed - away.blocksPlayed >= 150)) {
    problems.push(`in the background the worklet played ${back.blocksPlayed - away.blocksPlayed} blocks in 4 s`);
  }
  const starved = (await sound()).starvedFrames;
  // A loaded machine may delay a refill now and then; a page whose refills stop in the
  // background runs dry for seconds.
  if (starved > 44100) problems.push(`the worklet ran out of blocks for ${starved} frames`);

  await page.keyboard.press('Escape');
  await waitEnded(page);
  const notice = await page.$eval('#notice', (element) => element.textContent);
  if (notice !== 'The show has ended.') problems.push(`after Escape the page says "${notice}"`);
  await page.waitForFunction(() => window.vesk2002?.sound?.().state === 'closed', { timeout: 10000 })
    .catch(() => problems.push('the AudioContext was not closed after Escape'));
  await page.close();

  if (!Firefox) await withoutRunningContext({ url, newPage, problems });

  const cancelled = await newPage();
  await openStartScreen(cancelled, `${url}/index.html`);
  await cancelled.click('#cancel');
  await waitEnded(cancelled);
  await cancelled.close();
  return 'OK starts the show, F2 and Escape work, cancel ends it, nothing failed';
});

// The sound where the AudioContext does not run as asked, or plays late.
async function withoutRunningContext({ url, newPage, problems }) {
  // A browser that keeps the AudioContext suspended: the music goes on unheard on the page's
  // clock, so the show still follows it.
  const muted = await newPage();
  await muted.evaluateOnNewDocument(() => {
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(options) {
        super(options);
        this.suspend();
      }

      resume() { return Promise.resolve(); }
    };
  });
  await openStartScreen(muted, `${url}/index.html`);
  await muted.click('#ok');
  await muted.waitForFunction(() => window.vesk2002?.sound?.().state === 'closed', { timeout: 10000 })
    .catch(() => problems.push('a suspended AudioContext was kept'));
  const mutedFrom = (await muted.evaluate(() => window.vesk2002.sound())).heardFrames;
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const mutedTo = (await muted.evaluate(() => window.vesk2002.sound())).heardFrames;
  console.log(`without a running AudioContext: ${mutedTo - mutedFrom} frames heard in 1 s`);
  if (!(mutedTo - mutedFrom > 30000)) problems.push('without a running AudioContext the music stopped');
  await muted.keyboard.press('Escape');
  await waitEnded(muted);
  await muted.close();

  // An output a second behind the context (a Bluetooth headset, say): the show follows the music
  // a second behind the frames the worklet has played, as the listener hears it. The page
  // counts up to 2048 frames played since the worklet's last report, no more.
  const late = await newPage();
  await late.evaluateOnNewDocument(() => {
    Object.defineProperty(AudioContext.prototype, 'outputLatency', { get: () => 1 });
    Object.defineProperty(AudioContext.prototype, 'baseLatency', { get: () => 0 });
  });
  await openStartScreen(late, `${url}/index.html`);
  await late.click('#ok');
  await late.waitForFunction(() => window.vesk2002?.sound?.().playedFrames > 2 * 44100, { timeout: 60000 });
  const lateSound = await late.evaluate(() => window.vesk2002.sound());
  const behind = lateSound.playedFrames - lateSound.heardFrames;
  console.log(`with an output latency of 1 s the show hears ${behind} frames behind the worklet`);
  if (!(behind >= 44100 - 2048 && behind <= 44100)) {
    problems.push(`with an output latency of 1 s the show hears ${behind} frames behind the worklet`);
  }
  await late.keyboard.press('Escape');
  await waitEnded(late);
  await late.close();
}
