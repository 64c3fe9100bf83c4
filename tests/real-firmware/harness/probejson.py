"""The fields of `tolvex-linux probe --json` that the scenarios compare."""


def read(report):
    return dict(report)
