// The page's deterministic frames (index.html?at=T&size=640x480) against vesk-capture's on the
// software device, the bit-exact reference: at least 99 % of the pixels within 16 levels in
// every channel, the tolerance the OpenGL backend meets natively. The comparison runs in the
// page: the reference PNG is drawn onto a 2D canvas beside a copy of the show's canvas.
// Usage: node still_frames.test.js BUILD_DIR WEB_DIR (the native build with vesk-capture, and
// where scripts/build-web.sh put the site); VESK_STILL_TIMES=T1,T2,... compares those moments
// instead (the packaging test's site archive needs only one); VESK_BROWSER=firefox in
// Firefox, at 10 s only.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { inBrowser, waitReady, main } = require('./browser');

// Firefox draws the still at 10 s only: its run-up to the others costs minutes a still there
// (the title alone took about 0.65 s a frame), which the suite cannot spend on every run.
const Times = process.env.VESK_STILL_TIMES ? process.env.VESK_STILL_TIMES.split(',')
  : process.env.VESK_BROWSER === 'firefox' ? ['10'] : ['10', '29', '31.5', '55'];
const Width = 640;
const Height = 480;
const MaxDifference = 16;
const MinShare = 0.99;

// The share of the canvas's pixels within `limit` levels of the PNG at `src`, and the worst
// difference; or why they cannot be compared.
function compareWithReference(page, src, limit) {
  return page.evaluate(async (reference, within) => {
    const image = new Image();
    image.src = reference;
    await image.decode();
    const shown = document.getElementById('canvas');
    const read = (source) => {
      const canvas = document.createElement('canvas');
      canvas.width = source.width;
      canvas.height = source.height;
      const context = canvas.getContext('2d');
      context.drawImage(source, 0, 0);
      return context.getImageData(0, 0, source.width, source.height).data;
    };
    if (image.width !== shown.width || image.height !== shown.height) {
      return { error: `sizes differ: ${shown.width}x${shown.height} vs ${image.width}x${image.height}` };
    }
    const a = read(shown);
    const b = read(image);
    let close = 0;
    let worst = 0;
    for (let i = 0; i < a.length; i += 4) {
      const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]),
        Math.abs(a[i + 2] - b[i + 2]));
      worst = Math.max(worst, d);
      if (d <= within) close++;
    }
    return { share: close / (a.length / 4), worst };
  }, src, limit);
}

// One page passes through every moment in turn: the run-up to the last is the longest part.
async function compareFrames({ url, newPage, problems }) {
  const page = await newPage();
  await page.goto(`${url}/index.html?at=${Times[0]}&size=${Width}x${Height}`);
  for (const time of Times) {
    if (time !== Times[0] && !(await page.evaluate((t) => window.vesk2002.advance(t), Number(time)))) {
      throw new Error(`the page did not go on to ${time} s`);
    }
    await waitReady(page, 1200000);
    const result = await compareWithReference(page, `/ref/at_${Number(time).toFixed(3)}.png`, MaxDifference);
    if (result.error) {
      problems.push(`${time} s: ${result.error}`);
      continue;
    }
    const line = `${time} s: ${(100 * result.share).toFixed(3)} % of pixels within ${MaxDifference} levels (worst ${result.worst})`;
    console.log(line);
    if (result.share < MinShare) problems.push(line);
  }
}

main(async ({ build, web }) => {
  const references = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-still-'));
  try {
    execFileSync(path.join(build, 'tools/capture/vesk-capture'),
      ['show', '--at', Times.join(','), '--size', `${Width}x${Height}`, '--device', 'software',
        '--out', path.join(references, 'frames')], { stdio: ['ignore', 'ignore', 'inherit'] });
    await inBrowser(web, { roots: { '/ref/': path.join(references, 'frames') } }, compareFrames);
  } finally {
    fs.rmSync(references, { recursive: true, force: true });
  }
});
