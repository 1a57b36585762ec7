"""Runs every tests/e2e/test_*.py and prints one closing line: e2e: N passed, N failed."""
import sys
import unittest

loader = unittest.TestLoader()
pattern = sys.argv[1] if len(sys.argv) > 1 else "test_*.py"
suite = loader.discover(".", pattern=pattern)
result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
failed = len(result.failures) + len(result.errors)
passed = max(0, result.testsRun - failed - len(result.skipped))
print(f"e2e: {passed} passed, {failed} failed, {len(result.skipped)} skipped")
sys.exit(1 if failed else 0)
