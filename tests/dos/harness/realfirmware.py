"""The real-firmware harness's own modules (tests/real-firmware/harness),
loaded under another package name: both suites name their package
"harness", and the block, its planting in SeaBIOS and the ACPI readers are
that harness's, not copies."""

import importlib.util
import os
import sys

_NAME = "realfirmware_harness"
_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "real-firmware", "harness")


def _package():
    if _NAME not in sys.modules:
        spec = importlib.util.spec_from_file_location(_NAME, os.path.join(_FOLDER, "__init__.py"),
                                                      submodule_search_locations=[_FOLDER])
        module = importlib.util.module_from_spec(spec)
        sys.modules[_NAME] = module
        spec.loader.exec_module(module)
    return sys.modules[_NAME]


def module(name):
    _package()
    return importlib.import_module(_NAME + "." + name)
