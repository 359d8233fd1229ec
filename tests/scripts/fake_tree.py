"""A small source tree in a temporary folder, for the checks' self-tests."""
import contextlib
import pathlib
import tempfile


@contextlib.contextmanager
def fake_tree(files):
    """Yields the root of a new tree holding `files` ({relative path: text});
    the tree goes when the block ends."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        yield root
