"""The service's page in a real headless Chromium (Debian's, driven by playwright-core from
npm): decks chosen as a user would choose them convert with per-deck progress, show their
slides as thumbnails with download links, and a file that is no presentation says so.
Skipped where node, playwright-core or chromium is missing. DW_SCREENSHOTS keeps the
screenshots in a folder of one's choosing."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from serverkit import Server, synthetic_deck

NODE_TOOLS = os.environ.get("DW_NODE_TOOLS", "")


class Page(unittest.TestCase):
    def setUp(self):
        modules = os.path.join(NODE_TOOLS, "node_modules")
        if not shutil.which("node") or not os.path.isdir(os.path.join(modules, "playwright-core")):
            self.skipTest("node or playwright-core is missing (./dev test installs it with npm)")
        if not os.path.exists("/usr/bin/chromium"):
            self.skipTest("Debian's chromium is not installed")
        self.modules = modules
        self.server = Server("--helpers", "2", env={"DW_OFFICE_BACKEND": "synthetic"})
        self.addCleanup(self.server.close)
        self.server.wait_ready()

    def test_decks_dropped_on_the_page_come_back_as_thumbnails(self):
        folder = tempfile.mkdtemp(prefix="dw-page-")
        self.addCleanup(shutil.rmtree, folder, True)
        decks = []
        for name, data in (("Quarterly figures.pptx", synthetic_deck(3, 640, 360, "colour #2878c8\n")),
                           ("Ferns.odp", synthetic_deck(2, 480, 360, "colour #3c8c3c\n")),
                           ("notes.txt", b"just words")):
            decks.append(os.path.join(folder, name))
            with open(decks[-1], "wb") as out:
                out.write(data)
        shots = os.environ.get("DW_SCREENSHOTS") or folder
        done = subprocess.run(["node", os.path.join(os.path.dirname(__file__), "page-check.mjs"),
                               f"http://127.0.0.1:{self.server.port}/", self.modules, *decks,
                               "--shots", shots], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        seen = json.loads(done.stdout.strip().splitlines()[-1])
        self.assertEqual(seen["problems"], [])
        cards = {card["name"]: card for card in seen["cards"]}
        figures = cards["Quarterly figures.pptx"]
        self.assertEqual((figures["state"], figures["thumbs"]), ("3 pictures", 3))
        self.assertEqual(figures["links"], ["Quarterly figures_Slide1.jpg",
                                            "Quarterly figures_Slide2.jpg",
                                            "Quarterly figures_Slide3.jpg"])
        self.assertEqual(set(figures["widths"]), {320})
        self.assertTrue(figures["zip"])
        self.assertEqual((cards["Ferns.odp"]["state"], cards["Ferns.odp"]["thumbs"]), ("2 pictures", 2))
        self.assertEqual(cards["notes.txt"]["state"], "failed")
        self.assertIn("not a presentation", cards["notes.txt"]["error"])
        for shot in ("page-empty.png", "page-converted.png"):
            self.assertTrue(os.path.getsize(os.path.join(shots, shot)) > 0)


if __name__ == "__main__":
    unittest.main()
