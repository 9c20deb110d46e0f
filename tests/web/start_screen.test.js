// The start screen has the setup window's choices in its words: the adapter is the WebGL
// renderer; the modes are the classic sizes that fit the screen, the window's size and the
// screen's, small to large, each in 16 and 32 bits, written as the setup window writes them
// ("%dx%d  %dbpp   :%dhz"), 640 × 480 in 32 bits chosen; fullscreen and the retrace ticked,
// unticking fullscreen unticks the retrace. The chosen mode reaches the show: its size is the
// canvas's drawing buffer, shown with its aspect kept and black bars beside it. A page opened
// behind another tab measures the refresh once it is in sight.
// Usage: node start_screen.test.js BUILD_DIR WEB_DIR
'use strict';

const { browserTest, openStartScreen, waitEnded } = require('./browser');

const Classic = [[320, 240], [400, 300], [512, 384], [640, 480], [800, 600], [1024, 768],
  [1152, 864], [1280, 1024], [1600, 1200]];

function modeText(width, height, bits, hertz) {
  return `${width}x${height}  ${bits}bpp   :${hertz}hz`;
}

browserTest({}, async ({ url, browser, newPage, problems }) => {
  const page = await newPage();
  await page.setViewport({ width: 1000, height: 600 });
  await openStartScreen(page, `${url}/index.html`);
  const shown = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return {
      renderer: String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)),
      screen: [screen.width, screen.height],
      labels: Array.from(document.querySelectorAll('#start label'), (label) => label.textContent.trim()),
      buttons: Array.from(document.querySelectorAll('#start button'), (button) => button.textContent),
      adapters: Array.from(document.getElementById('adapter').options, (option) => option.textContent),
      modes: Array.from(document.getElementById('modes').options, (option) => option.value),
      spaced: Array.from(document.getElementById('modes').options, (option) => option.text.replace(/\u00a0/g, ' ')),
      selected: document.getElementById('modes').value,
      boxes: ['background', 'fullscreen', 'retrace'].map((id) => document.getElementById(id).checked),
    };
  });
  const expectedLabels = ['Find the hidden adapter', 'Find the hidden mode',
    'background mode (less cpu)', 'fullscreen', 'w8 4 vert.retrace (fullscreen only)'];
  if (JSON.stringify(shown.labels) !== JSON.stringify(expectedLabels)) {
    problems.push(`the labels are ${JSON.stringify(shown.labels)}`);
  }
  if (JSON.stringify(shown.buttons) !== JSON.stringify([':-)', ':-('])) {
    problems.push(`the buttons are ${JSON.stringify(shown.buttons)}`);
  }
  if (shown.adapters.length !== 1 || shown.adapters[0] !== shown.renderer || !shown.renderer) {
    problems.push(`the adapters are ${JSON.stringify(shown.adapters)}, the renderer "${shown.renderer}"`);
  }

  const hertz = Number((/:(\d+)hz$/.exec(shown.modes[0] || '') || [])[1]);
  if (!(hertz >= 1)) problems.push(`no refresh rate in "${shown.modes[0]}"`);
  const [screenWidth, screenHeight] = shown.screen;
  const sizes = Classic.filter(([w, h]) => w <= screenWidth && h <= screenHeight)
    .concat([[1000, 600], [screenWidth, screenHeight]])
    .sort((a, b) => a[0] - b[0] || a[1] - b[1])
    .filter((size, i, all) => i === 0 || size[0] !== all[i - 1][0] || size[1] !== all[i - 1][1]);
  const expected = sizes.flatMap(([w, h]) => [modeText(w, h, 16, hertz), modeText(w, h, 32, hertz)]);
  if (JSON.stringify(shown.modes) !== JSON.stringify(expected)) {
    problems.push(`the modes are\n  ${shown.modes.join('\n  ')}\nnot\n  ${expected.join('\n  ')}`);
  }
  if (JSON.stringify(shown.spaced) !== JSON.stringify(expected)) {
    problems.push(`the modes are shown as ${JSON.stringify(shown.spaced)}`);
  }
  if (shown.selected !== modeText(640, 480, 32, hertz)) problems.push(`"${shown.selected}" is chosen`);
  if (JSON.stringify(shown.boxes) !== '[false,true,true]') {
    problems.push(`background, fullscreen, retrace are ${JSON.stringify(shown.boxes)}`);
  }
  await page.click('#fullscreen');
  if (await page.$eval('#retrace', (box) => box.checked)) problems.push('the retrace stays ticked without fullscreen');

  // 800 × 600 in a window of 1000 × 600: bars of 100 pixels left and right.
  await page.select('#modes', modeText(800, 600, 16, hertz));
  await page.click('#ok');
  await page.waitForFunction(() => document.title === 'vesk2002: playing'
    || document.title.startsWith('vesk2002: error'), { timeout: 60000 });
  const canvas = await page.evaluate(() => {
    const element = document.getElementById('canvas');
    const box = element.getBoundingClientRect();
    return { title: document.title, buffer: [element.width, element.height], box: [box.x, box.y, box.width, box.height] };
  });
  console.log(`canvas: ${JSON.stringify(canvas)}`);
  if (canvas.title !== 'vesk2002: playing') problems.push(`the page says "${canvas.title}"`);
  if (JSON.stringify(canvas.buffer) !== '[800,600]') problems.push(`the drawing buffer is ${canvas.buffer}`);
  if (JSON.stringify(canvas.box) !== '[100,0,800,600]') problems.push(`the canvas is shown at ${canvas.box}`);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await page.keyboard.press('Escape');
  await waitEnded(page);
  await page.close();

  // Opened behind another tab, the page gets no animation frames: it measures the refresh once
  // it is in sight, not before (a refresh of 0 in every mode).
  const behind = await newPage();
  const front = await browser.newPage();
  await front.bringToFront();
  await behind.goto(`${url}/index.html`);
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const offeredUnseen = await behind.evaluate(() => !document.getElementById('start').hidden);
  await behind.bringToFront();
  await front.close();
  await behind.waitForSelector('#ok', { visible: true, timeout: 30000 });
  const seenModes = await behind.$$eval('#modes option', (options) => options.map((option) => option.value));
  console.log(`opened behind another tab: "${seenModes[0]}" once in sight (offered unseen: ${offeredUnseen})`);
  if (!seenModes.length || seenModes.some((mode) => !/:([1-9]\d*)hz$/.test(mode))) {
    problems.push(`opened behind another tab, the modes are ${seenModes.join(', ')}`);
  }
  await behind.close();
  return 'the start screen offers the setup window\'s choices, and the chosen mode is the show\'s';
});
