// The page's mixer against vesk-capture's: the first 20 s of the music as the page renders it
// (index.html?music=20) equal the capture's WAV sample for sample, so the replay and mixer
// compiled for the browser make the same sound as the native ones.
// Usage: node sound.test.js BUILD_DIR WEB_DIR
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { inBrowser, waitReady, main } = require('./browser');

const Seconds = 20;
const WavHeaderBytes = 44;

main(async ({ build, web }) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-sound-'));
  const wav = path.join(work, 'music.wav');
  execFileSync(path.join(build, 'tools/capture/vesk-capture'),
    ['music', '--seconds', String(Seconds), '--wav', wav], { stdio: ['ignore', 'ignore', 'inherit'] });
  const expected = fs.readFileSync(wav).subarray(WavHeaderBytes);
  fs.rmSync(work, { recursive: true, force: true });

  const heard = await inBrowser(web, {}, async ({ url, newPage }) => {
    const page = await newPage();
    await page.goto(`${url}/index.html?music=${Seconds}`);
    await waitReady(page, 300000);
    return Buffer.from(await page.evaluate(() => btoa(
      Array.from(window.vesk2002.heardMusic(), (b) => String.fromCharCode(b)).join(''))), 'base64');
  });
  if (heard.length !== expected.length) {
    throw new Error(`the page rendered ${heard.length} bytes, the capture ${expected.length}`);
  }
  let differing = 0;
  let first = -1;
  for (let i = 0; i < expected.length; i += 2) {
    if (expected.readInt16LE(i) !== heard.readInt16LE(i)) {
      if (first < 0) first = i / 4;
      differing++;
    }
  }
  if (differing) {
    throw new Error(`${differing} samples differ, the first at frame ${first} (${(first / 44100).toFixed(3)} s)`);
  }
  return `${expected.length / 4} frames (${Seconds} s) equal sample for sample`;
});
