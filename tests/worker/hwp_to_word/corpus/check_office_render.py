#!/usr/bin/env python3
"""The converted corpus as the office suite shows it, against drel's pages.

For every HWP 5, HWPX and HWP 3 document of the corpus (its hwp5/, hwpx/ and
hwp3/ folders):
  - tools/hwp_to_docx converts it (the worker's conversion); a document the
    conversion refuses is listed and not counted;
  - `drel export-pdf` draws the source, and `drel export-svg` tells which
    faces drel asks for: every text of its pages names the document's face
    followed by the faces drel falls back to, and its font rules name the
    other names it takes for each face; tools/font_faces (beside drel, or
    --faces) names every face of the document with the family drel draws
    it as, so that a legacy face name (an HFT face, a renamed family),
    which drel's pages never name, falls back as its stand-in does;
  - with --drel-widths, for every face the document names by a legacy name
    (an HFT face, a renamed family: tools/font_faces gives it another
    family) that is not installed, the run builds a face of that name for
    this run only, in its private font folder: the outlines of the installed
    face the office suite would draw for it, the advance widths drel sets the
    document's characters in (tools/font_faces --widths; the space as drel
    sets it, for the converter adds nothing to the spaces of a face it has no
    widths of), without kerning or ligatures. No office suite has such a
    face, and the widths drel gives it (fitted to the stored lines of
    documents set in it, or its stand-in's with half-em spaces, as HWP sets
    them) are the only ones known: with them the check measures the
    converted document rather than the stand-in's own widths. It is not the
    default: LibreOffice 7.4 then sets a line that drel's widths just fit a
    hair too long (gov-award-forms: a page more) and lines with digits beside
    Hangul a word shorter (noori; exam-form-2col and err20240626-no-manifest
    read lower too), where the stand-ins' narrower widths hid both. Faces
    named by their own family (바탕, 함초롬바탕, Arial, ...) keep the
    stand-in's widths even so: drel's tables for them are the nearest
    free design's, and given to LibreOffice they set the corpus's lines no
    closer to the stored ones (pages equal 62 of 66 instead of 64);
  - LibreOffice (headless, a private profile) opens the DOCX and exports it
    as PDF, with a fontconfig file of this run only (FONTCONFIG_FILE): the
    system's configuration, and before it the same fallbacks for each face
    of the document and for the generic families that drel's PDF export
    gives fontconfig, so that a face neither has installed becomes the same
    installed face in both renders;
  - the two PDFs are compared: page counts, and the text (pdftotext, NFC,
    every white space removed, runs of three or more leader characters
    removed, as LibreOffice draws a tab's leader as text and drel as a line)
    by difflib's ratio.

A document LibreOffice cannot load fails the check. It prints one line per
document, with the cause TEXT_EXCEPTIONS or PAGE_CAUSES give where one is
known, and the totals; exit status 1 when a converted document does not
load, when fewer than --pages-min percent have drel's page count, or when
fewer than --text-share-min percent have a text ratio of at least
--text-min. The totals count the documents of all three formats; a line
after them gives the same figures for each format. (The ratio follows pdftotext's reading order, which puts a line
standing a little higher or lower in LibreOffice, a cell's text or a
superscript, before or after its neighbours.) Exit status 77 (skipped)
when soffice or pdftotext is missing; exit status 2 when --drel-widths
cannot be kept (no python3-fonttools, no tools/font_faces, or with
--no-font-match), rather than measuring the stand-ins' widths under its name.

  check_office_render.py --converter hwp_to_docx --drel drel [--corpus DIR]
      [--faces font_faces] [--work DIR] [--jobs 4] [--pages-min 95] [--text-min 0.98]
      [--text-share-min 60] [--no-font-match] [--drel-widths] [--keep] [--only NAME ...]
"""
import argparse
import concurrent.futures
import difflib
import html
import logging
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import zipfile
from pathlib import Path

READING_ORDER = ("the same characters (as multisets, but for a hyphen pdftotext takes out where LibreOffice breaks a "
                 "line after it), in another reading order: ")

# What the two renders show for documents whose texts fall below the ratio.
TEXT_EXCEPTIONS = {
    "hwp5/hwplib__char-overlap.hwp": READING_ORDER + "the overlapped characters are drawn as shapes of a group, "
                                     "whose order on the line pdftotext takes from their boxes",
    "hwpx/hwpxlib__SimpleCompose.hwpx": READING_ORDER + "the same, characters overlapped into one",
    "hwp5/hwplib__dutmal-ruby.hwp": READING_ORDER + "a ruby set below its base text in HWP stands above it in "
                                    "LibreOffice (a word ruby has no place below)",
    "hwp5/hwplib__equation.hwp": READING_ORDER + "LibreOffice's formula sets the exponents higher, on a line of "
                                 "their own for pdftotext",
    "hwpx/hwpxlib__SimpleEquation.hwpx": READING_ORDER + "the same exponents",
    "hwp5/nodehwp__naver-experiment_report.hwp": ("the same characters but for one minus sign (a hyphen-minus in "
                                                  "the equation, which LibreOffice's formula draws as U+2212), in "
                                                  "another reading order: drel sets the in-line fraction n(n-1)x²/2! "
                                                  "of a table cell on its line's baseline, as the file's stored line "
                                                  "does, and pdftotext reads it with the line's text; LibreOffice's "
                                                  "formula object reads after the next heading"),
    "hwp5/hwplib__footnote-endnote.hwp": READING_ORDER + "LibreOffice 7.4 sets endnotes on a page of their own after "
                                         "the text (see the page count), and shows a note's number before the whole "
                                         "of its text, so a number decorated as <I> reads I<>",
    "hwpx/hwpxlib__err20250523-project-plan-linux.hwpx":
        "the table in front of the text, its rows set 1157 pt tall in all, is taller than the paper itself: "
        "drel, as the document's own page image, draws its first ten rows on page 1 and leaves the last four "
        "below the paper; LibreOffice 7.4 leaves no rows below the paper: the DOCX gives a floating table taller than "
        "the body its rows' text heights only, and LibreOffice shows all fourteen rows on page 1 (given their set "
        "heights, it flows the last four onto page 2)",
    "hwpx/hwpxlib__err20230818-connectlines-nested.hwpx":
        READING_ORDER + "the long table's cells break their lines elsewhere in LibreOffice 7.4, so its rows take "
        "other heights, and as the table breaks only between rows, other rows move on to each of the six pages: the long description cell lets HWP break Hangul within words (breakNonLatinWord "
        "KEEP_WORD), LibreOffice breaks it only between words (no DOCX setting moves it, see "
        "err20240626-no-manifest); the narrow cells of allowed values hold runs without spaces longer than a line, "
        "which HWP fills up to the last character that fits and LibreOffice breaks after a '/' or ':' that Hangul "
        "follows (\"01:|국가기간…\", \"서울특별시/|부산광역시/…\"; the run of digits and slashes alone it too cuts at "
        "a character); and LibreOffice's spaces stand about half a point narrower (3.4 to 3.6 pt between the "
        "words of the first table's long line, where HWP sets 4.05 pt, half an em of 9 pt at 90 %), as the "
        "widening to HWP's half-em space is made for 맑은 고딕's own space and the face drawn for it (not "
        "installed) has a narrower one, so its lines take more words",
    "hwpx/hwpxlib__err20230426-chart.hwpx":
        "the value axis of the 3-D bar chart states no scale (no c:min, c:max or c:majorUnit; the DOCX keeps the "
        "chart part unchanged), so each program scales it by its own rule: LibreOffice 7.4 labels it every 0.5, "
        "drel every 1 from 0 to 5, as HWP's own picture of the chart (the OLE presentation kept in BinData/ole1.ole) "
        "does (15 characters). The scale is not all: written into the DOCX's chart part by hand (c:min 0, c:max 5, "
        "c:majorUnit 1), it gives LibreOffice drel's labels and the same characters (1198 in both), but a ratio of "
        "0.9716, lower: LibreOffice sets the legend right of the plot, as the chart's c:legendPos \"r\" says, where "
        "drel draws it under the plot, and pdftotext reads the legend and the axis labels in among the lines of "
        "the text beside the chart",
    "hwp5/nodehwp__kaist-055-v5.0.0.0.hwp":
        READING_ORDER + "the document's faces (HFT faces such as 휴먼고딕 and 한양신명조, not installed; drel measures "
        "them as the families that stand in for them, or by widths fitted to stored lines) set a space half an em "
        "wide or more, as the stored lines of the file show, and the converter, knowing no widths of these names, "
        "adds nothing to their spaces; the installed face LibreOffice draws for them (Noto Sans CJK) sets it a "
        "fifth of an em wide: the date line set out with spaces and the cells' headings stand narrower, a heading "
        "cell of two stored lines fits on one, and pdftotext reads them in another order (with --drel-widths the "
        "ratio is 1.0000)",
    "hwp5/hwpjs__noori.hwp":
        "(with --drel-widths) with the legacy faces (휴먼명조, 한양신명조, HCI Poppy) set in drel's widths, "
        "LibreOffice 7.4 sets lines holding digits next to Hangul a word shorter: it sets a fifth of an em between "
        "Hangul and digits whatever the paragraph says, and where HWP broke a line within a word (결정|되었으며) it "
        "breaks Hangul only between words (no DOCX setting moves either, see err20240626-no-manifest); the later "
        "lines of those paragraphs follow; "
        "without it (0.9857) pdftotext reads a few cells of the header table in another order: the table, set in "
        "the line on a page HWP fills to its foot, keeps its rows' set heights less the 6.95 pt the page passes the "
        "foot by and the lines along its rows' tops (a word processor's exact line pitch needs the spacing below "
        "the page's last line on the page, and adds those lines to a row's height), so its rows stand 1 to 5 pt "
        "higher than in drel",
    "hwp5/hwplib__realworld-168034-19tables-1.6MB.hwp":
        "all the characters but 18 (12 of them a header row drel repeats, see the end), in another reading order "
        "from page 3 on. The document's face 굴림 (not installed; --drel-widths builds no face for it, 굴림 being "
        "its family's own name, so that run measures the same) is drawn in Noto "
        "Sans CJK KR, which sets Hangul 0.92 em and a space 0.224 em wide, where drel, as the stored lines of the "
        "file, sets Hangul a full em (the first line of \"1) 청구법인은 1999년 …\" on page 3 holds 52 characters in "
        "both): LibreOffice's lines hold more words (a cell of three stored lines, \"1999년부터 2002년까지\", takes "
        "two). Given a face of drel's widths for 굴림 as well (built for the measurement), LibreOffice 7.4 makes 32 "
        "pages and 0.9561, as it breaks Hangul only between words where these paragraphs (breakNonLatinWord "
        "KEEP_WORD) let HWP break within one (page 2: \"… 대하여  2007사|업연도\") and sets a fifth of an em "
        "between Hangul and digits or Latin letters whatever the paragraph says (see err20240626-no-manifest): "
        "the narrower stand-in about offsets both. With breaks between syllables as well (made for the "
        "measurement) it is still 32 pages and 0.9700: a word table gives the last line of a cell its full exact "
        "line pitch (one value for every line of a paragraph), where HWP leaves the spacing below a cell's last "
        "line out (142 of the file's one-row cells are stored lower than their lines with it), so rows whose "
        "cells' lines outgrow their stored "
        "height (\"2003년부터 2006년까지\", 3 lines of 11 pt text 17.6 pt apart in a row stored 41.9 pt high) stand "
        "6.6 pt higher, and page 3 keeps two lines fewer under its table. The page count "
        "follows (see PAGE_CAUSES). A two-column table that drel cuts over a page, its "
        "header row repeated, stands whole on one page in LibreOffice (the 12 characters of that header once less)",
    "hwp5/pyhwp__table-position.hwp":
        READING_ORDER + "the floating tables, set from the left, right or centre of their paragraph, column, page "
        "or paper, stand where drel sets them across (the captions' first words within 0.2 pt) and, those set in "
        "the flow, down the page within 1.3 to 4.4 pt (a word table's borders add about 1 pt to each; the tables "
        "after the two left floating, 표 6 and 표 10, which stand from their paragraph's right indent, 18 to 20 pt "
        "higher: HWP sets the line of the floating table's own paragraph below it), but two of the "
        "justified captions break their lines elsewhere: the document's face 바탕 is not installed, and the Noto "
        "Serif CJK LibreOffice draws for it sets \"10mm,\" 33.0 pt wide at 10 pt, where drel's widths set 30.2, "
        "Hangul 0.966 of an em, where drel sets 1, and a space near 0.58 of an em, where drel sets a half: "
        "\"표 5 … 35mm\" takes two lines in LibreOffice where it fits one in drel, and pdftotext reads the words of "
        "such a spread line in another order",
    "hwp5/hwpjs__basicsReport.hwp":
        READING_ORDER + "the body text beside the side headings (cells of one row, which pdftotext reads line by "
        "line across both) has its lines broken elsewhere by LibreOffice 7.4: it breaks between a Latin word and the "
        "Hangul right after it (\"9pt|크기로\"), where the paragraph breaks Korean only between words, as the "
        "stored lines of the file do, so the headings' notes read among other words. No DOCX setting keeps such a "
        "word whole: a hand-made DOCX of \"나눔고딕 또는 나눔고딕 에코 9pt크기로 작성합니다.\" at line widths from 130 to "
        "150 pt breaks it after \"9pt\" with w:wordWrap on or off, and with the run's w:lang ko-KR it breaks "
        "inside \"9pt\" too. And the body paragraphs of several lines, set at an exact pitch of 17.1 pt (9 pt "
        "text), stand 5.6 to 5.7 pt lower beside the headings than in drel (page 4), as a word processor sets an "
        "exact line's spacing above its text, where HWP sets it below (the headings and the body's one-line "
        "paragraphs keep it as spacing after them, and stand within 1 pt): the same DOCX with those paragraphs' "
        "characters raised by hand by 5.5 pt (w:position) reads 0.9883. No DOCX form sets a paragraph's text "
        "higher within its exact lines but raising the characters, which a converter reading the DOCX back "
        "takes for raised text. The one-row table of the \"결론\" heading, which breaks within rows, stands at the "
        "top of page 4 in drel as in the file's stored lines; the text before it ending higher in LibreOffice, "
        "it starts that row at the foot of page 3 and cuts it there",
    "hwpx/pyhwpx__exam-form-2col.hwpx":
        READING_ORDER + "LibreOffice 7.4 leaves out the letter spacing of the last character of every text portion, "
        "and no DOCX form keeps it (a hand-made DOCX shows it: ten H at -2 pt followed by a run of other properties "
        "stand 2 pt wider than in one run, runs of equal properties count as one portion; and a portion also ends "
        "where the script changes, as where Hangul meets a Latin comma, full stop, parenthesis or slash and the space "
        "after them): the instructions box's lines (굴림체 at 97 %, letter spacing -4 % and -6 %), which the converter "
        "cuts only where the character shape changes, come out wider: the first takes 293.6 of its 295.9 pt in "
        "HWP and 296.3 pt in LibreOffice, and the second (인적사항(학년/반/번호/이름)과, ten such ends) loses more, "
        "so both wrap their last word: the justified lines' words spread apart and pdftotext reads the box apart from its "
        "column, with the header's cells beside it; and the paragraphs of page 3 (breakNonLatinWord KEEP_WORD) let HWP "
        "break Hangul within a word (30자 이|내로, 저작|권법에, as the stored lines of the file do), where LibreOffice "
        "breaks it only between words (see err20240626-no-manifest). With --drel-widths the ratio is no higher (0.7394): "
        "the faces not installed (한양신명조) are not the cause",
    "hwp5/hwplib__gov-award-forms-uncompressed.hwp":
        READING_ORDER + "the forms' cells, which pdftotext reads line by line across a row, break their lines "
        "elsewhere: the face 바탕 is not installed, and the Noto Serif CJK "
        "LibreOffice draws for it (given faces of drel's widths it stays so, as a face named by its own family) "
        "sets a parenthesis 0.364 of an em wide, "
        "where drel's width table sets 0.35, and a space, with the widening of 0.275 em the converted document "
        "gives it for 바탕's own, 0.531 of an em at a paragraph's start and 0.585 after Hangul or a full-width "
        "sign, where LibreOffice takes the face's Korean form of the space (0.31 em) for text whose East Asian "
        "language is Korean; drel sets a half: the cells \"～ (년 월 일)\" of the service record on page 11, one "
        "stored line each in 165.5 pt, which drel sets in 158.6 pt, take two in LibreOffice (given faces of "
        "drel's widths for every face, 바탕 too, they take one and the ratio is 0.9274); elsewhere, as in noori "
        "and err20240626-no-manifest, LibreOffice 7.4 sets a fifth of an em between Hangul and digits or Latin "
        "letters whatever the paragraph says (\"2014 년도\"), and breaks Hangul only between words where these "
        "paragraphs let HWP break within one, as the stored lines show (\"추진하|였으며\", \"국가정보원장|표창\"), "
        "and by letters a word wider than its line that HWP keeps whole on one (\"정확히\" beside a hanging "
        "indent); the table of page 11 grows with its text, as HWP fills that page to its foot (its last line "
        "holds an in-line picture), and given its rows' set heights the cells LibreOffice breaks make it taller "
        "than the page, which then takes a page more",
    "hwpx/hwpxlib__err20240626-no-manifest.hwpx":
        READING_ORDER + "the last page's comparison table, whose two cells pdftotext reads line by line across "
        "both, has its lines broken elsewhere by LibreOffice 7.4, and no DOCX setting moves them: it sets a fifth "
        "of an em between Hangul and Latin letters or digits whatever the paragraph says (it reads w:autoSpaceDE "
        "and w:autoSpaceDN neither in a paragraph nor in its style nor in the document defaults, though it writes "
        "w:autoSpaceDE itself), and it breaks Hangul only between words wherever the text's East Asian language "
        "is Korean, Japanese or Chinese (w:wordWrap, w:kinsoku, w:noLineBreaksBefore/After and the compatibility "
        "settings change nothing; only a tag of another language would break it by syllables, and misstate the "
        "text), where these paragraphs (breakNonLatinWord KEEP_WORD) let HWP break within a word, as the stored "
        "lines of the file do",
}

# What the two renders show for documents whose page counts differ.
PAGE_CAUSES = {
    "hwp5/hwplib__footnote-endnote.hwp": "LibreOffice 7.4 sets endnotes on a page of their own after the text "
                                         "(drel, as HWP, right below it), whatever the DOCX says: the converted "
                                         "section places them at the document's end (w:endnotePr w:pos docEnd, "
                                         "HWP's end of document), and hand-made forms of the same DOCX, with "
                                         "w:pos sectEnd in the section, docEnd or sectEnd in the settings' "
                                         "w:endnotePr, compatibility mode 11, 12, 14 or none, or the text ended "
                                         "by a continuous section break, and the DOCX LibreOffice itself writes "
                                         "from it, all give the endnote a page of its own (2 pages, ratio 0.5909)",
    "hwp5/hwplib__realworld-168034-19tables-1.6MB.hwp":
        "28 pages where drel, as the file's stored lines, makes 30: the narrower face LibreOffice draws for 굴림 "
        "(see the text note) gives its lines more words and its cells fewer lines; the tables break within rows, "
        "as HWP cuts them (the one-cell table of \"[주문]\", taller than a page, below the text before it), and "
        "so does LibreOffice, the shorter rows filling its pages further (kept whole, that row went on to a page "
        "of its own, leaving the page before it blank, and the counts met at 30 by that; with drel's widths for "
        "굴림, built for the measurement, 31)",
    "hwpx/hwpxlib__err20250523-project-plan-linux.hwpx":
        "a table in front of the text: HWP and drel run the paragraphs after its anchor on under it; a word table "
        "has no such wrap (a floating one keeps the text off its rows), so LibreOffice sets the 75 empty paragraphs "
        "after the anchor below it and needs a third page (without the table it makes drel's two)",
}

# The same for the sweep's generated cases (tests/worker/sweep/office_sweep.py,
# which runs this check over them; with --mix the complex layouts too).
PERCENT_OF_SIZES = ("paragraphs at 160 % whose lines hold characters of two sizes: HWP sets each line at 160 % of "
                    "its own characters' size (16 pt apart for 10 pt text), and no one pitch in points holds lines "
                    "of both sizes, so the paragraph is written as a multiple of 1.6 lines (which comes back as the "
                    "percentage); a word processor counts a multiple of lines from the face's own line height, "
                    "1.15 em for NanumGothic (its ascent 0.92 and descent 0.23), so LibreOffice sets lines of 10 pt "
                    "text 18.4 pt apart, and its pages hold fewer lines")
CELL_LAST_LINES = ("the table's rows hold cells of three lines of 10 pt text at a 16 pt pitch: HWP leaves the "
                   "spacing below a cell's last line out (rows about 44.8 pt high), a word table gives that line "
                   "its whole exact pitch (the converter gives up the cells' top and bottom margins, 1.4 pt each, "
                   "for it, and no other DOCX form sets a line's text higher in its exact pitch), so each row "
                   "stands 3.5 pt taller (about 48.3 pt) and the rows take a page more (see "
                   "hwplib__realworld-168034-19tables-1.6MB)")
CUT_ROWS_TALLER = ("the same characters, but rows cut at other lines: the rows' cells of several lines at a 16 pt "
                   "pitch stand taller in LibreOffice 7.4, as HWP leaves the spacing below a cell's last line out and "
                   "a word row gives that line its whole exact pitch (see CELL_LAST_LINES), so the table reaches the "
                   "page foot sooner and LibreOffice cuts it a line or a row higher on each page than drel, "
                   "as HWP, does. ")
COLUMN_PAIRS = (READING_ORDER + "each column holds the same rows of the table and the same text in both (read "
                "column by column, each from the top down, the texts are equal), but pdftotext reads the two "
                "columns line by line across the page, and the lines of one column stand at other heights beside "
                "those of the other: the body's lines at an exact pitch of 16 pt stand 4.7 pt lower in LibreOffice "
                "7.4 (a word processor sets an exact line's text at its foot, HWP at its top, see "
                "hwpjs__basicsReport), and a piece of the table going on at a column's top 2.2 pt higher (drel, "
                "as the stored layouts of cut tables show, keeps the table's 1 mm top outer margin above every "
                "piece; a word table goes on right at the column's top, and no DOCX form sets room above a "
                "table's later pieces), so pdftotext pairs other lines of the two columns")
PAGE_CAUSES.update({
    "hwpx/endnotes.hwpx": "LibreOffice 7.4 sets endnotes on a page of their own after the text, whatever the DOCX "
                          "says (see hwplib__footnote-endnote)",
    "hwpx/long_mixed_pages.hwpx": PERCENT_OF_SIZES + ". Written as 1.39 lines (1.6 over that line height) the lines "
                                  "of one size stand where drel sets them, but HWP sets a line holding both sizes "
                                  "at another pitch than any one multiple gives, and the case still takes 6 pages",
    "hwpx/combo_columns2_text_box_picture_table.hwpx":
        PERCENT_OF_SIZES + ": the paragraph beside the floating text box is one of them, and ends 24 pt lower, so the "
        "line holding the 40 pt picture set in the line after it no longer fits at the foot of the first "
        "column, the text from there on moves a column on, and the table's last rows and the text after it "
        "take a third page",
    "hwpx/mix_ls_percent_objects.hwpx":
        PERCENT_OF_SIZES + "; and LibreOffice 7.4 sets the first line of text below the top-and-bottom text "
        "box 13.2 pt below the box's foot, where HWP sets it right at it: the DOCX gives the box no distance "
        "from the text, and the gap stays with a picture in the box's place, whatever the box's height or text "
        "and the paragraph's line rule or pitch; it shrinks with the box's offset and the spacing between the "
        "paragraphs, to 7 pt with neither (in columns2_picture_top_bottom LibreOffice sets the text right at "
        "the picture's foot); with the multiple at drel's pitch (1.39 lines) the case still takes 3 pages",
    "hwpx/mix_page_para_border_breaks.hwpx": PERCENT_OF_SIZES + " (with the multiple at drel's pitch, 1.39 lines, "
                                             "LibreOffice makes drel's 6 pages)",
    "hwpx/mix_c2_para_border_breaks.hwpx":
        PERCENT_OF_SIZES + ": the bordered run after them begins lower in its column and the square picture in "
        "it moves on to the next column with its text (with the multiple at drel's pitch, 1.39 lines, still 6 "
        "pages, as the lines holding both sizes stand at another pitch, see long_mixed_pages)",
    "hwpx/split_nested_table.hwpx": CELL_LAST_LINES,
    "hwpx/split_after_page_top_heading.hwpx": CELL_LAST_LINES,
    "hwpx/mix_inline_heights_at_least.hwpx":
        "the lines hold a table set in the line (treated as a character) among pictures 60 and 90 pt tall and "
        "an equation: a word table cannot stand in a line of text, so the converter ends the paragraph's text "
        "before it and goes on after it in a paragraph of its own, and the objects HWP sets on one line take "
        "the heights of three (the other line spacings of these cases leave the page room for it)",
})

CELL_NUMBERS = ("the paragraphs numbered in the table's cells and those after the table share one numbering: "
                "HWP, as drel, counts the numbers of paragraphs in cells apart from the body's (the body's next "
                "numbered paragraph is 1. again), and the converter writes one word list for each of the "
                "document's numberings, so LibreOffice 7.4, as a word processor does, counts on from the cells' "
                "last number (%s): the characters differ by the digits of those numbers. ")
NOTE_MARKS = (READING_ORDER + "the line holding a note's mark is wider in LibreOffice 7.4: the converter writes the "
              "mark's decoration after the number (\")\") as text of the run around it, raised only where the "
              "note shape sets its marks as superscripts (not here: supscript 0), and LibreOffice draws the number "
              "raised and small whatever the run says (w:vertAlign baseline) and the \")\" at the text's full "
              "size, where drel draws the whole mark at 0.55 of it; so that line's last word goes on to the next "
              "line (\"1)가나다라마바사 …\" ends a word short), and the lines after it in its paragraph follow")
TEXT_EXCEPTIONS.update({
    "hwpx/footnotes.hwpx": NOTE_MARKS,
    "hwpx/split_nested_notes.hwpx": NOTE_MARKS,
    "hwpx/endnotes.hwpx": NOTE_MARKS + "; and the endnotes stand on a page of their own (see the page cause)",
    "hwpx/fields_doc_info.hwpx":
        "the file-name fields: the converter writes HWP's path fields as word FILENAME fields (\\p) with the text "
        "HWP shows as their result, and LibreOffice 7.4 computes such a field anew when it loads the file, from "
        "the converted file's own place (\"/…/office/hwpx__fields_doc_info.hwpx/fields_doc_info.docx\", so the "
        "number of characters follows the run's folder), where drel shows the stored text (보고서.hwpx in the body, "
        "/문서/보고서.hwpx in the header); the date, document date, summary and user fields keep their stored text "
        "in both. With the fields marked locked (w:fldLock on their starts, made by hand for the measurement), "
        "LibreOffice 7.4 does not load the converted file at all",
    "hwpx/header_footer_tall.hwpx":
        "the header and the footer hold five paragraphs each, 16 pt apart, taller than their 15 mm areas: drel, "
        "as HWP, lays a header's or footer's paragraphs out until one ends at or past the foot of its area (that "
        "one still in full), and shows three of each on every page; the DOCX keeps all five, and LibreOffice 7.4 "
        "draws them all, the header's last two over the body's first lines and the footer's over its last, "
        "which pdftotext reads among them (240 characters more over the five pages)",
    "hwpx/table_cut_with_text_inline.hwpx":
        "the table of 30 rows of 1 cm, set in the line (treated as a character), is taller than the page: HWP "
        "never cuts such a table, and drel, as it, sets the table whole at the top of page 2 and leaves the rows "
        "past the body's foot unseen (rows 24 to 29 and the foot of row 23: 61 characters); a word table cannot "
        "stand in a line of text, so the converter gives it a paragraph of its own, and LibreOffice 7.4 flows "
        "its last rows on to page 3, before the text after it",
    "hwpx/charshape_lines_marks.hwpx":
        "drel draws the emphasis marks (● ○ ˇ ˜ ･ ˸ over each character of 강조점 … 쌍점, eight times: 128 "
        "characters) as text above their line, which pdftotext reads on a line of its own; the converter writes "
        "no emphasis mark (w:em has a form for the dot alone of HWP's six kinds), so LibreOffice shows none. "
        "Without the marks the characters are the same and the ratio is 0.7493: the raised and lowered words "
        "(위로, 아래로) stand on lines of their own for pdftotext, read in another order",
    "hwpx/combo_lists_in_cells.hwpx":
        CELL_NUMBERS % "13. and 14. for 1. and 2." + "And the reading order differs: the first row, which drel "
        "cuts at the foot of page 1 (its last line, 나. 둘째 The quick, on page 2), stands whole on page 1 in "
        "LibreOffice, its last line ending 1.6 pt above the body's foot: drel, as the stored layouts of cut "
        "tables show, keeps the table's outer margins (1 mm above and below) on each piece, and the row's "
        "76.8 pt do not fit the 76.0 pt left between them",
    "hwpx/combo_numbers_in_split_cells.hwpx":
        CELL_NUMBERS % "25. for 1." + "And the reading order differs: the first row, which drel cuts at the "
        "foot of page 1, stands whole on page 1 in LibreOffice (see combo_lists_in_cells)",
    "hwpx/mix_c2_captions_all_sides.hwpx":
        "the pictures' captions lose their last line (아자차카, four times: 16 characters; mix_captions_all_sides "
        "and captions, which read above the ratio, the same): the converter sets a caption in a text box of the picture's group as tall as the caption's "
        "lines without their spacing, marked to grow with its text (a:spAutoFit), and LibreOffice 7.4 grows no "
        "text box inside a group: it sets the caption's lines at their exact pitch of 16 pt and leaves out the "
        "one that does not fit whole (the boxes made 10 pt taller by hand show it). The rest is the reading "
        "order of the captions and the tables' cells beside the columns' text",
    "hwpx/split_after_page_top_heading.hwpx":
        "the table's header row, repeated on each page the table goes on to, once more on the page more "
        "LibreOffice 7.4 takes (6 characters, see the page cause), and the rows read in another order",
    "hwpx/table_split_repeat1.hwpx":
        CUT_ROWS_TALLER + "The rows of six lines stand 96.3 pt apart in LibreOffice and 92.8 in drel: drel shows "
        "four lines of row 3 at the foot of page 1, LibreOffice three. With the cells' lines set by hand at "
        "15.45 pt (rows as tall as drel's) LibreOffice cuts where drel does and reads 0.9299; the rest is the "
        "reading order: the one-line paragraphs of the right cells (둘째 문단), set at their text's height, stand "
        "where HWP sets them, and the first lines of the left cells, whose text an exact pitch sets at the line's "
        "foot, 3.4 pt lower",
    "hwpx/table_split_repeat0.hwpx":
        CUT_ROWS_TALLER + "The same table as table_split_repeat1 without the header row repeated (with the lines "
        "at 15.45 pt by hand, 0.9235)",
    "hwpx/combo_header_footer_long_table.hwpx":
        CUT_ROWS_TALLER + "Rows of three lines: 48.3 pt in LibreOffice, 44.8 in drel. With the cells' lines set "
        "by hand at 14.95 pt, each of the six pages holds the same characters in both and the ratio is still "
        "0.6265: the right cells' one-line paragraphs (가나다 The quick…) stand 2.6 pt above the first line of "
        "the left cell beside them (see table_split_repeat1), which pdftotext reads after them",
    "hwpx/split_text_after_last_part.hwpx":
        CUT_ROWS_TALLER + "Rows of three lines: 48.3 pt in LibreOffice, 44.8 in drel. With the cells' lines set "
        "by hand at 14.95 pt the rows are as tall, and LibreOffice still cuts other rows: drel moves row 5 whole "
        "to page 2, as a row is cut only where at least 10 px of its content are left for the next piece (cut "
        "after its second line it would leave 1.7 pt), where LibreOffice cuts a row after any line that fits "
        "(no DOCX setting asks for room left over)",
    "hwpx/columns2_split_two_ends_repeat0.hwpx": COLUMN_PAIRS,
    "hwpx/columns2_split_two_ends_repeat1.hwpx": COLUMN_PAIRS,
    "hwpx/columns2_table_split.hwpx": COLUMN_PAIRS,
    "hwpx/combo_columns2_split_table_footnotes.hwpx": COLUMN_PAIRS,
})

# The exit status when nothing could be measured (ctest reports it as skipped).
SKIPPED = 77

GENERIC = {
    "serif": ["바탕", "Batang", "AppleMyungjo", "Noto Serif CJK KR", "NanumMyeongjo", "Noto Serif KR"],
    "sans-serif": ["맑은 고딕", "Malgun Gothic", "Apple SD Gothic Neo", "Noto Sans CJK KR", "NanumGothic",
                   "Noto Sans KR"],
    "monospace": ["D2Coding", "GulimChe", "굴림체", "NanumGothicCoding", "Noto Sans Mono CJK KR", "Noto Sans Mono"],
}


def run(cmd, timeout=600, **kw):
    try:
        return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout, **kw)
    except subprocess.TimeoutExpired as e:
        return subprocess.CompletedProcess(cmd, 124, (e.stdout or b"") + b"\ntimed out")


# The corpus's folders of documents the converter takes, with their extension.
FORMATS = (("hwp5", ".hwp"), ("hwpx", ".hwpx"), ("hwp3", ".hwp"))


def corpus_files(corpus):
    out = []
    for sub, ext in FORMATS:
        d = corpus / sub
        if d.is_dir():
            out += [f"{sub}/{p.name}" for p in sorted(d.iterdir()) if p.suffix == ext]
    return sorted(out)


def pdf_pages(pdf):
    r = run(["pdfinfo", str(pdf)])
    m = re.search(r"^Pages:\s+(\d+)", r.stdout.decode("utf-8", "replace"), re.M)
    return int(m.group(1)) if m else None


# A tab's leader: LibreOffice draws it as a run of characters, drel as a
# line. Runs of three or more leader characters are left out of both texts.
LEADER_RUN = re.compile(r"[.\u00b7\u2024\u2025\u2026\u2027\u30fb_\-\u2010\u2012\u2013\u2014\u2015\u2212]{3,}")


def pdf_text(pdf):
    r = run(["pdftotext", "-enc", "UTF-8", str(pdf), "-"])
    text = unicodedata.normalize("NFC", r.stdout.decode("utf-8", "replace"))
    return LEADER_RUN.sub("", "".join(c for c in text if not c.isspace()))


def family_list(value):
    """The families of a CSS font-family value, unquoted, in order."""
    out = []
    for part in re.findall(r'"((?:[^"\\]|\\.)*)"|\'([^\']*)\'|([^,\s][^,]*)', value):
        name = part[0].replace('\\"', '"').replace("\\\\", "\\") if part[0] else part[1] or part[2].strip()
        if name:
            out.append(name)
    return out


def drel_fallbacks(svg_dir):
    """Each face drel's pages name first, with the faces that follow it; and
    each name drel's font rules take for one of those faces (the document's
    own face names among them, where drel draws a legacy face as another
    family), with that face's fallbacks."""
    found = {}
    aliases = {}
    for svg in sorted(svg_dir.glob("*.svg")):
        text = svg.read_text(encoding="utf-8", errors="replace")
        for value in set(re.findall(r'font-family="([^"]*)"', text)):
            families = family_list(html.unescape(value))
            if len(families) > 1:
                found.setdefault(families[0], families[1:])
        for face, sources in re.findall(r'@font-face\s*\{\s*font-family:\s*"((?:[^"\\]|\\.)*)";\s*src:([^}]*)\}', text):
            for name in re.findall(r'local\("((?:[^"\\]|\\.)*)"\)', sources):
                aliases.setdefault(html.unescape(name), html.unescape(face))
    for name, face in aliases.items():
        if name not in found and face in found:
            found[name] = found[face]
    return found


def document_faces(tool, source):
    """Each font face the document names, with the family drel draws it as
    and the families that follow that one (tools/font_faces): a legacy face
    name that drel draws as another family, which its pages never name."""
    if tool is None:
        return []
    r = run([str(tool), str(source)])
    if r.returncode != 0:
        return []
    out = []
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split("\t")
        if len(parts) == 4:
            out.append((parts[1], parts[2], family_list(parts[3])))
    return out


def add_document_faces(found, faces):
    # What drel's pages show comes first; a legacy face they do not name
    # falls back as drel's stand-in for it does.
    for name, family, rest in faces:
        if name and family != name and name not in found:
            found[name] = [family] + found.get(family, rest)
    return found


def family_key(name):
    # fontconfig compares families without case and blanks.
    return "".join(name.split()).casefold()


def installed_families():
    """The families the system's fonts answer to, in every language they name."""
    r = run(["fc-list", "--format", "%{family}\n"], env={k: v for k, v in os.environ.items()
                                                       if k != "FONTCONFIG_FILE"})
    out = set()
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        out.update(family_key(f) for f in line.split(",") if f.strip())
    return out


def docx_chars(docx):
    """Every character the converted document's parts hold (a superset of
    its text: markup gone, entities read)."""
    chars = set()
    with zipfile.ZipFile(docx) as z:
        for n in z.namelist():
            if n.startswith("word/") and n.endswith(".xml"):
                text = re.sub(r"<[^>]*>", "", z.read(n).decode("utf-8", "replace"))
                chars.update(html.unescape(text))
    return "".join(sorted(c for c in chars if c.isprintable()))


def drel_widths(tool, source, text):
    """{(face name, bold): {code point: width in thousandths of an em}} as
    drel sets the document's characters in each of its faces."""
    if tool is None:
        return {}
    try:
        r = subprocess.run([str(tool), "--widths", str(source)], input=text.encode("utf-8"),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600)
    except subprocess.TimeoutExpired:
        return {}
    if r.returncode != 0:
        return {}
    out = {}
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split("\t")
        if len(parts) == 4:
            out.setdefault((parts[0], parts[1] == "1"), {})[int(parts[2], 16)] = float(parts[3])
    return out


def stand_in(fonts_conf, name, bold):
    """The font file and face index the office suite would draw `name` in."""
    pattern = name.replace("\\", "\\\\").replace("-", "\\-").replace(":", "\\:").replace(",", "\\,")
    if bold:
        pattern += ":weight=bold"
    r = run(["fc-match", "--format", "%{file}\t%{index}", pattern],
            env=dict(os.environ, FONTCONFIG_FILE=str(fonts_conf)))
    parts = r.stdout.decode("utf-8", "replace").split("\t")
    if r.returncode != 0 or len(parts) != 2 or not parts[0]:
        return None
    return parts[0], int(parts[1] or 0)


def build_face(path, name, bold, source, widths):
    """Writes a face called `name`: `source`'s outlines of the characters of
    `widths`, each set `widths` wide, with no layout features (drel sets
    characters one by one, without kerning or ligatures). False when the
    source cannot be read."""
    from fontTools import subset
    from fontTools.ttLib import TTFont
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    try:
        font = TTFont(source[0], fontNumber=source[1])
        cmap = font.getBestCmap() or {}
        unicodes = [c for c in widths if c in cmap]
        options = subset.Options()
        options.layout_features = []
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.drop_tables += ["GSUB", "GPOS", "GDEF", "BASE", "JSTF", "kern", "morx", "kerx"]
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=unicodes)
        subsetter.subset(font)
    except Exception:  # a font fontTools cannot read or subset: the stand-in keeps its widths
        return False
    upem = font["head"].unitsPerEm
    hmtx = font["hmtx"].metrics
    cmap = font.getBestCmap() or {}
    done = set()
    for c in sorted(widths):
        glyph = cmap.get(c)
        if glyph is None or glyph in done:
            continue
        done.add(glyph)
        hmtx[glyph] = (max(0, round(widths[c] * upem / 1000.0)), hmtx[glyph][1])
    style = "Bold" if bold else "Regular"
    postscript = f"DrelWidths{path.stem}-{style}"
    table = font["name"]
    table.names = [n for n in table.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 18, 21, 22, 25)]
    for nid, value in ((1, name), (2, style), (3, postscript), (4, f"{name} {style}" if bold else name),
                       (6, postscript)):
        table.setName(value, nid, 3, 1, 0x409)
    if "CFF " in font:
        font["CFF "].cff.fontNames = [postscript]
    os2 = font["OS/2"]
    os2.usWeightClass = 700 if bold else 400
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0b100000 if bold else 0b1000000)
    font["head"].macStyle = (font["head"].macStyle & ~1) | (1 if bold else 0)
    font.save(str(path.with_suffix(".otf" if "CFF " in font else ".ttf")))
    return True


def drel_width_faces(folder, fonts_conf, widths, installed):
    """Builds a face of drel's widths for each face of `widths` that is not
    installed; how many it built of how many it tried."""
    folder.mkdir(exist_ok=True)
    built = tried = 0
    for i, ((name, bold), table) in enumerate(sorted(widths.items())):
        if family_key(name) in installed:
            continue
        tried += 1
        source = stand_in(fonts_conf, name, bold)
        if source and build_face(folder / f"face{i}{'b' if bold else ''}", name, bold, source, table):
            built += 1
    return built, tried


def xml_text(s):
    return html.escape(s, quote=True)


def fontconfig_file(path, fallbacks, folder=None):
    # A face's fallbacks end with a generic family, which the generic rules
    # then resolve: they come after the faces' rules.
    rules = []
    if folder is not None:
        # The faces built for this run, and their cache, stay in its folder.
        rules.append(f"<dir>{xml_text(str(folder))}</dir>")
        rules.append(f"<cachedir>{xml_text(str(folder.parent / 'font-cache'))}</cachedir>")
    for face, rest in sorted(fallbacks.items()):
        rules.append(f'<match target="pattern"><test name="family"><string>{xml_text(face)}</string></test>'
                     f'<edit name="family" mode="append" binding="strong">'
                     + "".join(f"<string>{xml_text(f)}</string>" for f in rest) + "</edit></match>")
    for generic, faces in GENERIC.items():
        rules.append(f'<match target="pattern"><test qual="any" name="family"><string>{xml_text(generic)}</string>'
                     f'</test><edit name="family" mode="prepend" binding="strong">'
                     + "".join(f"<string>{xml_text(f)}</string>" for f in faces) + "</edit></match>")
    system = "/etc/fonts/fonts.conf"
    path.write_text('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n'
                    + "\n".join(rules) + f'\n<include ignore_missing="yes">{system}</include>\n</fontconfig>\n',
                    encoding="utf-8")


def check_one(name, args, slots):
    # Each LibreOffice at work needs a profile of its own: a second one
    # started on a profile in use hands its file to the first and gives up.
    slot = slots.get()
    try:
        return convert_and_render(name, args, slot)
    finally:
        slots.put(slot)


def convert_and_render(name, args, slot):
    source = args.corpus / name
    work = args.work / name.replace("/", "__")
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    docx = work / (source.stem + ".docx")
    r = run([args.converter, str(source), str(docx)])
    if r.returncode != 0 or not docx.exists():
        return {"name": name, "refused": r.stdout.decode("utf-8", "replace").strip().splitlines()[-1:] or ["?"]}
    drel_pdf = work / "drel.pdf"
    run([args.drel, "export-pdf", str(source), "-o", str(drel_pdf)])
    svg = work / "svg"
    run([args.drel, "export-svg", str(source), "-o", str(svg) + "/", "--font-style"])
    fonts = work / "fonts.conf"
    faces = document_faces(args.faces, source)
    fallbacks = add_document_faces(drel_fallbacks(svg), faces)
    fontconfig_file(fonts, fallbacks)
    built = None
    if args.drel_widths:
        # The stand-ins are those the fallbacks alone give; the faces built
        # from them then go before them. A legacy face drel gave no widths
        # of (font_faces --widths failed) counts as tried and not built.
        legacy = {n for n, family, _ in faces if family != n}
        widths = {k: v for k, v in drel_widths(args.faces, source, docx_chars(docx)).items() if k[0] in legacy}
        wanted = {(n, b) for n in legacy if family_key(n) not in args.installed for b in (False, True)}
        missing = wanted - widths.keys()
        done, tried = drel_width_faces(work / "fonts", fonts, widths, args.installed)
        built = (done, tried + len(missing))
        if done:
            fontconfig_file(fonts, fallbacks, work / "fonts")
    profile = args.profile / f"slot{slot}"
    env = dict(os.environ, FONTCONFIG_FILE=str(fonts)) if args.match_fonts else dict(os.environ)
    out = work / "office"
    out.mkdir()
    office_pdf = out / (docx.stem + ".pdf")
    # A busy machine now and then makes the office suite give up on a file it
    # loads when run again; a file that fails twice is counted as not loaded.
    for _ in range(2):
        r = run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                 "--convert-to", "pdf", "--outdir", str(out), str(docx)], env=env, cwd=work)
        if office_pdf.exists():
            break
    result = {"name": name, "work": work}
    if built is not None:
        result["built"] = built
    if not office_pdf.exists():
        result["unloaded"] = r.stdout.decode("utf-8", "replace").strip()[-300:]
        return result
    result["pages"] = (pdf_pages(office_pdf), pdf_pages(drel_pdf))
    a, b = pdf_text(office_pdf), pdf_text(drel_pdf)
    result["text"] = difflib.SequenceMatcher(None, a, b, autojunk=False).ratio() if a or b else 1.0
    result["chars"] = (len(a), len(b))
    return result


def main():
    here = Path(__file__).resolve().parent
    ap = argparse.ArgumentParser()
    ap.add_argument("--converter", required=True)
    ap.add_argument("--drel", required=True)
    ap.add_argument("--corpus", type=Path, default=Path(os.environ.get("DREL_CORPUS_DIR") or
                                                        here.parents[3].parent / "shared" / "corpus"))
    ap.add_argument("--work", type=Path)
    ap.add_argument("--profile", type=Path)
    ap.add_argument("--faces", type=Path, help="tools/font_faces (default: next to --drel, when there)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--pages-min", type=float, default=95.0)
    ap.add_argument("--text-min", type=float, default=0.98)
    ap.add_argument("--text-share-min", type=float, default=0.0)
    ap.add_argument("--no-font-match", dest="match_fonts", action="store_false",
                    help="leave LibreOffice the system's font configuration (for comparison)")
    ap.add_argument("--drel-widths", action="store_true",
                    help="set the legacy faces that are not installed in drel's widths")
    ap.add_argument("--keep", action="store_true", help="keep every document's files, not only the failing ones'")
    ap.add_argument("--only", nargs="*")
    args = ap.parse_args()
    if args.faces is None:
        beside = Path(args.drel).resolve().parent / "tools" / "font_faces"
        args.faces = beside if beside.exists() else None
    if shutil.which("soffice") is None or shutil.which("pdftotext") is None:
        print("soffice or pdftotext missing: nothing measured")
        return SKIPPED
    if args.drel_widths:
        # Measured without the faces, the run would report the stand-ins'
        # widths as drel's.
        try:
            import fontTools.subset  # noqa: F401 (only whether it is there)
        except ImportError:
            print("--drel-widths: python3-fonttools missing", file=sys.stderr)
            return 2
        if args.faces is None or not args.match_fonts:
            print("--drel-widths needs tools/font_faces (--faces) and the font match", file=sys.stderr)
            return 2
    args.installed = installed_families() if args.drel_widths else set()
    temp = None
    if args.work is None:
        temp = tempfile.mkdtemp(prefix="office-render-")
        args.work = Path(temp)
    args.work.mkdir(parents=True, exist_ok=True)
    if args.profile is None:
        args.profile = args.work / "profiles"
    names = corpus_files(args.corpus)
    if args.only:
        names = [n for n in names if any(o in n for o in args.only)]

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        slots = queue.Queue()
        for i in range(max(1, args.jobs)):
            slots.put(i)
        futures = {}
        for n in names:
            futures[pool.submit(check_one, n, args, slots)] = n
        for f in concurrent.futures.as_completed(futures):
            results.append(f.result())
    results.sort(key=lambda r: r["name"])

    converted = [r for r in results if "refused" not in r]
    unloaded = [r for r in converted if "unloaded" in r]
    loaded = [r for r in converted if "pages" in r]
    same_pages = [r for r in loaded if r["pages"][0] == r["pages"][1]]
    text_ok = [r for r in loaded if r["text"] >= args.text_min]
    for r in results:
        n = r["name"]
        if "refused" in r:
            print(f"{n}\trefused\t{r['refused'][0]}")
        elif "unloaded" in r:
            print(f"{n}\tNOT LOADED\t{r['unloaded']}")
        else:
            a, b = r["pages"]
            page = "pages ok" if a == b else f"pages {a} vs drel {b}"
            text = f"text {r['text']:.4f}" + (" LOW" if r["text"] < args.text_min else "")
            cause = ""
            if a != b and n in PAGE_CAUSES:
                cause += f"\t[pages: {PAGE_CAUSES[n]}]"
            if r["text"] < args.text_min and n in TEXT_EXCEPTIONS:
                cause += f"\t[text: {TEXT_EXCEPTIONS[n]}]"
            if "built" in r and r["built"][1]:
                cause += f"\t[drel widths: {r['built'][0]} of {r['built'][1]} faces built]"
            print(f"{n}\t{page}\t{text} ({r['chars'][0]} vs {r['chars'][1]} characters){cause}")
    share = 100.0 * len(same_pages) / max(1, len(loaded))
    text_share = 100.0 * len(text_ok) / max(1, len(loaded))
    print(f"converted {len(converted)} of {len(results)}; loaded {len(loaded)}; "
          f"pages equal {len(same_pages)} of {len(loaded)} ({share:.1f} %, floor {args.pages_min} %); "
          f"text ratio >= {args.text_min} on {len(text_ok)} of {len(loaded)} ({text_share:.1f} %, "
          f"floor {args.text_share_min} %)")
    parts = []
    for sub, _ in FORMATS:
        mine = [r for r in loaded if r["name"].startswith(sub + "/")]
        if mine:
            parts.append(f"{sub}: pages equal {sum(r in same_pages for r in mine)} of {len(mine)}, "
                         f"text ratio >= {args.text_min} on {sum(r in text_ok for r in mine)} of {len(mine)}")
    if parts:
        print("by format: " + "; ".join(parts))
    ok = not unloaded and share >= args.pages_min and text_share >= args.text_share_min
    bad = {r["name"] for r in unloaded}
    if not args.keep:
        for r in converted:
            if r["name"] not in bad and "work" in r and r.get("pages", (0, 0))[0] == r.get("pages", (0, 1))[1] \
                    and r.get("text", 0.0) >= args.text_min:
                shutil.rmtree(r["work"], ignore_errors=True)
        if temp and ok:
            shutil.rmtree(temp, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
