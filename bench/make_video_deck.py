#!/usr/bin/env python3
"""A presentation of one slide that embeds a video of SIZE_MB megabytes of zeros (default 1024),
which packs to about a thousandth of that: the deck for measuring what a helper writes to its
scratch space while it opens such a deck (bench/scratch_peak.sh). Never committed: made where
it is needed.

    bench/make_video_deck.py OUT.odp [SIZE_MB]
"""
import sys
import zipfile

CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" \
xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" \
xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" \
xmlns:xlink="http://www.w3.org/1999/xlink" \
xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3">
 <office:body><office:presentation>
  <draw:page draw:name="Slide 1">
   <draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="12cm">
    <draw:plugin xlink:href="Media/video.mp4" xlink:type="simple" xlink:show="embed" \
xlink:actuate="onLoad" draw:mime-type="application/vnd.sun.star.media"/>
   </draw:frame>
  </draw:page>
 </office:presentation></office:body>
</office:document-content>
"""

MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="Media/video.mp4" manifest:media-type="video/mp4"/>
</manifest:manifest>
"""


def main():
    out = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 1024
    with zipfile.ZipFile(out, "w") as deck:
        deck.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.presentation")
        deck.writestr("META-INF/manifest.xml", MANIFEST, zipfile.ZIP_DEFLATED)
        deck.writestr("content.xml", CONTENT, zipfile.ZIP_DEFLATED)
        chunk = bytes(1024 * 1024)
        info = zipfile.ZipInfo("Media/video.mp4")
        info.compress_type = zipfile.ZIP_DEFLATED
        with deck.open(info, "w", force_zip64=True) as video:
            for _ in range(megabytes):
                video.write(chunk)


if __name__ == "__main__":
    main()
