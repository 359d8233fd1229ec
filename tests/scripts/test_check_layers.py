#!/usr/bin/env python3
"""The layer check catches upward includes in a small fake tree and lets the
rest through: same layer, lower layer, third-party headers, files outside
every layer."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from fake_tree import fake_tree  # noqa: E402
import check_layers  # noqa: E402

LAYERS = ["platform", "core", "core/text", "dicom", "dicom/data", "gui", "dicom/tags", "app"]


class CheckLayersTest(unittest.TestCase):
    def run_check(self, files):
        with fake_tree(files) as root:
            return check_layers.check(root, LAYERS)

    def test_cases(self):
        cases = [
            # (file, included header, upward?)
            ("core/text/a.cpp", "core/text/b.h", False),
            ("core/text/a.cpp", "core/object.h", False),
            ("core/object.cpp", "core/text/b.h", True),
            ("dicom/data/a.cpp", "platform/bitmap.h", False),
            ("core/text/a.cpp", "dicom/data/f.h", True),
            ("dicom/data/a.cpp", "dicom/tags/t.h", True),
            ("dicom/tags/t.cpp", "gui/wnd.h", False),
            ("gui/wnd.cpp", "dicom/tags/t.h", True),
            ("dicom/data/a.cpp", "dcmtk/dcmdata/dctk.h", False),
            ("tests/core/x.cpp", "app/main.h", False),
            ("dicom/data/a.h", "app/main.h", True),
        ]
        for source, header, upward in cases:
            with self.subTest(source=source, header=header):
                problems = self.run_check({source: f'#include "{header}"\n'})
                self.assertEqual(bool(problems), upward, problems)

    def test_sub_folder_of_a_layer_belongs_to_it(self):
        problems = self.run_check({"core/text/a.cpp": '#include "gui/widgets/x.h"\n'})
        self.assertEqual(len(problems), 1)
        self.assertIn("higher layer gui", problems[0])


if __name__ == "__main__":
    unittest.main()
