// A browser without WebGL2 (chromium with --disable-webgl) is told so in one sentence, with the
// page's title saying it failed, and nothing else goes wrong: no console error, no exception.
// Usage: node no_webgl2.test.js BUILD_DIR WEB_DIR
'use strict';

const { browserTest } = require('./browser');

browserTest({ args: ['--disable-webgl'] }, async ({ url, newPage, problems }) => {
  for (const query of ['', '?at=10&size=640x480']) {
    const page = await newPage();
    await page.goto(`${url}/index.html${query}`);
    await page.waitForFunction(() => document.title.startsWith('vesk2002: error'), { timeout: 60000 });
    const notice = await page.$eval('#notice', (element) => (element.hidden ? '' : element.textContent));
    if (!/WebGL2/.test(notice)) problems.push(`index.html${query} says "${notice}"`);
    await page.close();
  }
  return 'without WebGL2 the page says so and nothing fails';
});
