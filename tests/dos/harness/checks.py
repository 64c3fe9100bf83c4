"""One scenario's checks: the real-firmware harness's, and a scenario that
could not run here says why instead."""

from .realfirmware import module


class Checks(module("common").Checks):
    def __init__(self, name):
        super().__init__(name)
        self.skipped = None     # the reason, when the scenario could not run here

    def skip(self, reason):
        self.skipped = reason
