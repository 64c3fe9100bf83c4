"""One scenario's checks: each prints one line, a failure with what was
seen and what was expected."""


class Checks:
    def __init__(self, name):
        self.name = name
        self.failed = 0
        self.passed = 0
        self.skipped = None     # the reason, when the scenario could not run here

    def check(self, what, ok, detail=""):
        if ok:
            self.passed += 1
            print("    ok    " + what, flush=True)
        else:
            self.failed += 1
            print("    FAIL  " + what + (": " + detail if detail else ""), flush=True)
        return ok

    def equal(self, what, got, want):
        return self.check(what, got == want, "got %s, expected %s" % (short(got), short(want)))

    def skip(self, reason):
        self.skipped = reason


def short(v):
    if isinstance(v, (bytes, bytearray)):
        if len(v) <= 400:
            return repr(bytes(v))
        return "%d bytes %s ..." % (len(v), bytes(v[:24]).hex(" "))
    text = repr(v)
    return text if len(text) < 400 else text[:400] + " ..."
