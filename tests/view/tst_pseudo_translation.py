#!/usr/bin/env python3
"""scripts/pseudo-translation on a small .ts as lupdate writes it: every text marked and
lengthened, and what the program fills in or reads kept as it is, so the pseudo-language shows
an untranslated text and nothing else."""

import os
import re
import runpy
import subprocess
import sys
import tempfile
import types
import unittest
import xml.etree.ElementTree as ET

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "pseudo-translation")

# The generator's functions, read from the script (it has no .py name to import it by).
generator = types.SimpleNamespace(**runpy.run_path(SCRIPT, run_name="pseudo_translation"))

SOURCE_TS = """<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>ConnectedScreen</name>
    <message>
        <source>Waiting for OBS</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Retrying automatically in %ns</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ObsScreen</name>
    <message>
        <source>Click &lt;b&gt;Tools&lt;/b&gt; &amp;gt; &lt;b&gt;WebSocket Server Settings&lt;/b&gt;</source>
        <comment>guide step</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
"""


class Pseudo(unittest.TestCase):
    def test_texts(self):
        cases = [
            # (English, what the pseudo-language must say: about 40% longer, counting what is
            # not kept as it is)
            ("Waiting for OBS", "[Ŵåîţîñĝ ƒöŕ ÖƁŠ······]"),
            ("Unlink #%1? %L2 of %n", "[Ûñļîñķ #%1? %L2 öƒ %n······]"),
            ("%1: %2", "[%1: %2·]"),
            ("Click <b>Tools</b> &gt; <b>Settings</b>", "[Çļîçķ <b>Ţööļš</b> &gt; <b>Šéţţîñĝš</b>········]"),
            ("&#169; Kestrap", "[&#169; Ķéšţŕåþ···]"),
            ("Ensure the Server Port is ", "[Éñšûŕé ţĥé Šéŕṽéŕ Þöŕţ îš··········] "),
            ("Usage:\n  --help\n", "[Ûšåĝé:\n  --ĥéļþ······]\n"),
            ("", ""),
            ("  ", "  "),
        ]
        for english, expected in cases:
            with self.subTest(english=english):
                self.assertEqual(generator.pseudo(english), expected)

    def test_no_plain_letter_left(self):
        # Outside what the program fills in or reads, every ASCII letter is replaced.
        text = "Forget this computer's setup? The link to #%1 is deleted. The quick brown fox jumps over the lazy dog"
        kept = re.sub(r"%L?(\d{1,2}|n)", "", generator.pseudo(text + " " + text.upper()))
        self.assertIsNone(re.search(r"[A-Za-z]", kept))

    def test_ts_file(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "source.ts")
            pseudo = os.path.join(folder, "pseudo.ts")
            with open(source, "w", encoding="utf-8") as out:
                out.write(SOURCE_TS)
            run = subprocess.run([sys.executable, SCRIPT, source, pseudo], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            root = ET.parse(pseudo).getroot()

        # English plural rules, which lrelease writes for QTranslator to choose a form by.
        self.assertEqual(root.get("language"), "en")
        messages = {m.findtext("source"): m for m in root.iter("message")}
        self.assertEqual(len(messages), 3)
        for message in messages.values():
            translation = message.find("translation")
            self.assertIsNone(translation.get("type"), "left unfinished")

        plain = messages["Waiting for OBS"].find("translation")
        self.assertEqual(plain.text, "[Ŵåîţîñĝ ƒöŕ ÖƁŠ······]")

        forms = messages["Retrying automatically in %ns"].find("translation").findall("numerusform")
        self.assertEqual([f.text for f in forms], ["[Ŕéţŕýîñĝ åûţöɱåţîçåļļý îñ %nš···········]"] * 2)

        step = messages["Click <b>Tools</b> &gt; <b>WebSocket Server Settings</b>"]
        self.assertEqual(step.findtext("comment"), "guide step")
        self.assertEqual(step.find("translation").text,
                         "[Çļîçķ <b>Ţööļš</b> &gt; <b>ŴéƀŠöçķéţ Šéŕṽéŕ Šéţţîñĝš</b>···············]")


if __name__ == "__main__":
    unittest.main()
