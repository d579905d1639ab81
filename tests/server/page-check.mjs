// Drives the service's page in Debian's headless Chromium (playwright-core from npm; no
// browser is downloaded): chooses decks as a user would, watches each deck's progress to its
// end, and checks the thumbnails, the download links and a failed deck's message. Screenshots
// go to the folder given.
//   node page-check.mjs URL NODE-MODULES DECK... --shots FOLDER
import { join } from "node:path";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { pathToFileURL } from "node:url";

const args = process.argv.slice(2);
const shotsAt = args.indexOf("--shots");
const shots = args[shotsAt + 1];
const [url, modules, ...decks] = args.slice(0, shotsAt);
const { chromium } = await import(pathToFileURL(join(modules, "playwright-core/index.mjs")).href);

const profile = mkdtempSync(join(tmpdir(), "dw-chromium-"));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  viewport: { width: 1100, height: 900 },
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
const problems = [];
try {
  const page = await browser.newPage();
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
  await page.goto(url);
  await page.screenshot({ path: join(shots, "page-empty.png"), fullPage: true });
  await page.selectOption("#mode", "each");
  await page.fill("#width", "320");
  await page.setInputFiles("#files", decks);
  // Each deck's card ends converted (with its thumbnails) or failed (with its message).
  await page.waitForFunction((n) => {
    const cards = [...document.querySelectorAll(".deck")];
    return cards.length === n && cards.every((c) => /picture|failed/.test(c.querySelector(".state").textContent));
  }, decks.length, { timeout: 60000 });
  await page.waitForFunction(() => [...document.querySelectorAll(".thumbs img")].every((i) => i.complete && i.naturalWidth > 0),
                             null, { timeout: 20000 });
  const cards = await page.$$eval(".deck", (all) => all.map((c) => ({
    name: c.querySelector(".name").textContent,
    state: c.querySelector(".state").textContent,
    thumbs: c.querySelectorAll(".thumbs img").length,
    widths: [...c.querySelectorAll(".thumbs img")].map((i) => i.naturalWidth),
    links: [...c.querySelectorAll(".thumbs a")].map((a) => a.getAttribute("download")),
    error: c.querySelector(".error")?.textContent ?? "",
    zip: !!c.querySelector("button"),
  })));
  await page.screenshot({ path: join(shots, "page-converted.png"), fullPage: true });
  console.log(JSON.stringify({ cards, problems }));
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
