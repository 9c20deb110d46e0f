// The page's stills (index.html?at=T&size=WxH) while they draw: the title says how far the
// run-up is ("vesk2002: drawing 37 %", rising, then "vesk2002: ready"), also at 1920 × 1080; the
// page stays responsive (the longest task is printed: a benchmark's figure, not a check). A size
// the show does not draw is refused before the canvas takes it: the title says why, and the
// canvas and the layout stay as they were.
// Usage: node still_progress.test.js BUILD_DIR WEB_DIR
'use strict';

const { browserTest, waitReady } = require('./browser');

// Given to page.evaluateOnNewDocument: every title the page sets, in window.titles, and the
// longest gap between the ticks of a 20 ms timer (the longest the page kept its thread).
function watchTitles() {
  window.titles = [];
  window.longestTask = 0;
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    window.longestTask = Math.max(window.longestTask, now - last);
    last = now;
  }, 20);
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => window.titles.push(document.title))
      .observe(document.querySelector('title'), { childList: true, characterData: true, subtree: true });
  });
}

browserTest({}, async ({ url, newPage, problems }) => {
  const page = await newPage();
  await page.evaluateOnNewDocument(watchTitles);
  await page.goto(`${url}/index.html?at=2&size=1920x1080`);
  await waitReady(page, 600000);
  const { titles, longestTask } = await page.evaluate(() => ({ titles: window.titles, longestTask: window.longestTask }));
  const percents = titles.map((title) => /^vesk2002: drawing (\d+) %$/.exec(title)).filter(Boolean)
    .map((match) => Number(match[1]));
  console.log(`1920x1080 at 2 s: ${percents.length} progress titles (${percents[0]} % to `
    + `${percents[percents.length - 1]} %), then "${titles[titles.length - 1]}"; longest task ${longestTask.toFixed(0)} ms`);
  if (percents.length < 5) problems.push(`only ${percents.length} progress titles: ${titles.join(' | ')}`);
  if (percents.some((percent, i) => percent > 100 || (i > 0 && percent < percents[i - 1]))) {
    problems.push(`the progress does not rise from 0 to 100: ${percents.join(', ')}`);
  }
  if (titles[titles.length - 1] !== 'vesk2002: ready') problems.push(`the last title is "${titles[titles.length - 1]}"`);
  await page.close();

  for (const size of ['99999x99999', '8193x600', '15x15']) {
    const refused = await newPage();
    await refused.goto(`${url}/index.html?at=3&size=${size}`);
    await refused.waitForFunction(() => document.title.startsWith('vesk2002: error'), { timeout: 60000 })
      .catch(() => {});
    const seen = await refused.evaluate(() => ({
      title: document.title,
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
      layout: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      view: [window.innerWidth, window.innerHeight],
    }));
    console.log(`${size}: "${seen.title}", canvas ${seen.canvas.join('x')}, layout ${seen.layout.join('x')}`);
    if (!/^vesk2002: error: .*size/.test(seen.title)) problems.push(`${size}: the title is "${seen.title}"`);
    if (seen.canvas[0] !== 1 || seen.canvas[1] !== 1) problems.push(`${size}: the canvas became ${seen.canvas.join('x')}`);
    if (seen.layout[0] > seen.view[0] || seen.layout[1] > seen.view[1]) {
      problems.push(`${size}: the layout is ${seen.layout.join('x')}`);
    }
    await refused.close();
  }
  return 'a still says how far it is, and a size it does not draw is refused before the canvas takes it';
});
