"""The fields of `tolvex-linux probe --json` that the scenarios compare,
as plain values: numbers given as "000F6A20h" texts become integers."""


def _number(value):
    if value is None or isinstance(value, int):
        return value
    text = str(value).strip()
    if text.lower().endswith("h"):
        return int(text[:-1], 16)
    return int(text, 0)


def read(report):
    got = {}
    block = report.get("information_block") or {}
    for key in ("model", "version", "date", "min_major", "min_minor"):
        if key in block:
            got[key] = block[key]
    if "address" in block:
        got["block_address"] = _number(block["address"])
    for key, name in (("rsdp", "rsdp"), ("rsdt", "rsdt"), ("facp", "facp"), ("smi_command_port", "smi_port")):
        if key in report:
            got[name] = _number(report[key])
    if "ecam_base" in report:
        got["ecam_base"] = _number(report["ecam_base"])
    if "kernel_config_windows" in report:
        got["kernel_windows"] = [(_number(w["first"]), _number(w["last"])) for w in report["kernel_config_windows"]]
    if "not_searched" in report:
        got["not_searched"] = report["not_searched"]
    if "pci_bus0" in report:
        got["pci"] = {(0, f["device"], f["function"]): (_number(f["vendor"]), _number(f["device_id"]),
                                                          _number(f["class"]))
                      for f in report["pci_bus0"]}
    return got
