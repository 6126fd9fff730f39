# Conversions of installed Debian fonts, checked with independent tools
# (fontTools, ots-sanitize, FreeType) and an independent reading of the
# bitmap-font files. A font that is not installed skips its case.
set(rf_dir ${CMAKE_CURRENT_LIST_DIR})
set(rf_fonts /usr/share/fonts)

# name | script | font under /usr/share/fonts | options of the script
set(rf_cases
  # TrueType output.
  "ttf.dejavu|check_ttf|truetype/dejavu/DejaVuSans.ttf|"
  # glyf above the 4 MiB table buffer; sfnt not at the file's start, and
  # not on a 256-byte block boundary; (0,3) record sharing the (3,1) subtable.
  "ttf.ipag|check_ttf|opentype/ipafont-gothic/ipag.ttf|--junk 260 --cmap03 force"
  # 17 MB glyf; bdat/bloc travel as EBDT/EBLC, six strikes.
  "ttf.uming|check_ttf|truetype/arphic/uming.ttc|--face 0"
  # Only Macintosh names, as fonts made for the Mac often have: Windows
  # English ones are made, and fontconfig names the family as before.
  "ttf.dejavu-mac-names|check_ttf|truetype/dejavu/DejaVuSans.ttf|--mac-only-names"
  "ttf.misaki-mac-names|check_ttf|truetype/misaki/misaki_gothic.ttf|--mac-names --mac-only-names --junk 256"
  # No OS/2: one made from head, hhea and hmtx, for a plain face and a bold
  # italic one (DejaVu's yMax passes the em).
  "ttf.dejavu-no-os2|check_ttf|truetype/dejavu/DejaVuSans.ttf|--no-os2"
  "ttf.dejavu-no-os2-bold-italic|check_ttf|truetype/dejavu/DejaVuSans.ttf|--no-os2 --mac-style 3"
  # Bitmap-font export. Japanese Macintosh names, a range of index/image
  # format 1/2 that is reported, sfnt behind 256 bytes.
  "bmf.misaki|check_bmf|truetype/misaki/misaki_gothic.ttf|--mac-names --junk 256"
  # Nine strikes, zero-length glyf.
  "bmf.terminus|check_bmf|opentype/terminus/terminus-normal.otb|"
  # Index/image formats (2,5) and (1,7), six strikes.
  "bmf.uming|check_bmf|truetype/arphic/uming.ttc|--face 0"
  # bloc and bdat together above 4 MiB.
  "bmf.wqy-zenhei|check_bmf|truetype/wqy/wqy-zenhei.ttc|--face 2"
  # Bitmap-only dfonts FontForge writes (bhed, bdat/bloc; index/image
  # formats 1/2 and 2/5), plain and with -be; once without hhea and hmtx.
  "ff.misaki|check_ff|truetype/misaki/misaki_gothic.ttf|"
  "ff.terminus|check_ff|opentype/terminus/terminus-normal.otb|"
  "ff.terminus-no-hmetrics|check_ff|opentype/terminus/terminus-normal.otb|--no-hmetrics"
  # A real strike stored again in every index/image format, composites and
  # 2-, 4- and 8-bit grey included: glyphs of 32 ppem; narrow ones of 8 (the
  # constant-size formats pad them to one cell); rows of up to 255 pixels;
  # names only in Windows English records.
  "formats.terminus|check_formats|opentype/terminus/terminus-normal.otb|--ppem 32"
  "formats.misaki|check_formats|truetype/misaki/misaki_gothic.ttf|--ppem 8"
  "formats.terminus-wide|check_formats|opentype/terminus/terminus-normal.otb|--ppem 16 --glyphs 40 --widen 31"
  "formats.misaki-win-names|check_formats|truetype/misaki/misaki_gothic.ttf|--ppem 8 --glyphs 60 --win-names"
  # --all-tables: a hinted font, and one with DSIG, no OS/2, and strikes
  # under both bdat/bloc and EBDT/EBLC.
  "all.dejavu|check_alltables|truetype/dejavu/DejaVuSans.ttf|"
  "all.misaki|check_alltables|truetype/misaki/misaki_gothic.ttf|--dsig --both-bitmaps --no-os2"
  # Hinting kept: FreeType's bytecode interpreter renders every mapped glyph
  # at 9-20 px, mono and grey, from the .ttf as from the input. The whole
  # font; a subset (ASCII; Latin-1 with composites and glyph programs that
  # call fpgm functions; two symbols that call another) given hdmx, which
  # mono advances follow, LTSH and VDMX.
  "hinting.dejavu|check_hinting|truetype/dejavu/DejaVuSans.ttf|"
  "hinting.dejavu-subset|check_hinting|truetype/dejavu/DejaVuSans.ttf|--subset 20-7E,A0-FF,2104,211E --device-tables"
  # A face whose only cmap subtable is a Macintosh one (Roman in formats 0,
  # 4 and 6, Japanese in formats 2 and 4) or a Unicode one in format 6.
  "macmap.roman0|check_macmap|opentype/terminus/terminus-normal.otb|roman0"
  "macmap.roman4|check_macmap|opentype/terminus/terminus-normal.otb|roman4"
  "macmap.roman6|check_macmap|opentype/terminus/terminus-normal.otb|roman6"
  "macmap.ja2|check_macmap|truetype/misaki/misaki_gothic.ttf|ja2"
  "macmap.ja4|check_macmap|truetype/misaki/misaki_gothic.ttf|ja4"
  "macmap.uni01_6|check_macmap|truetype/misaki/misaki_gothic.ttf|uni01_6"
  "macmap.uni00_6|check_macmap|opentype/terminus/terminus-normal.otb|uni00_6"
)

foreach(rf_case IN LISTS rf_cases)
  string(REPLACE "|" ";" rf_f "${rf_case}")
  list(GET rf_f 0 rf_name)
  list(GET rf_f 1 rf_script)
  list(GET rf_f 2 rf_font)
  list(GET rf_f 3 rf_opts)
  separate_arguments(rf_opts UNIX_COMMAND "${rf_opts}")
  add_test(NAME realfont.${rf_name}
           COMMAND /usr/bin/python3 ${rf_dir}/${rf_script}.py $<TARGET_FILE:glyphwain>
                   ${rf_fonts}/${rf_font} ${rf_opts})
  # Work files go to the build tree, whose file system keeps the file-type
  # attribute (a tmpfs /tmp may not).
  set_tests_properties(realfont.${rf_name} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS realfont
    ENVIRONMENT GW_TMP=${CMAKE_CURRENT_BINARY_DIR})
endforeach()
