// A browser without WebGL2 (chromium with --disable-webgl) is told so in one sentence, with the
// page's title saying it failed, and nothing else goes wrong: no console error, no exception.
// Usage: node no_webgl2.test.js BUILD_DIR WEB_DIR
'use strict';

const path = require('path');
const { serve, launch, watchedPage, main } = require('./browser');

main(async () => {
  const web = path.resolve(process.argv[3]);
  const server = await serve({ '/': path.join(web, 'site') });
  const browser = await launch(['--disable-webgl']);
  const problems = [];
  try {
    for (const query of ['', '?at=10&size=640x480']) {
      const page = await watchedPage(browser, problems);
      await page.goto(`${server.url}/index.html${query}`);
      await page.waitForFunction(() => document.title.startsWith('vesk2002: error'), { timeout: 60000 });
      const notice = await page.$eval('#notice', (element) => (element.hidden ? '' : element.textContent));
      if (!/WebGL2/.test(notice)) problems.push(`index.html${query} says "${notice}"`);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  if (problems.length) throw new Error(problems.join('\n'));
  console.log('without WebGL2 the page says so and nothing fails');
});
