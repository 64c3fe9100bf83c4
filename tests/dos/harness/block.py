"""The 64-byte "$CN1368$" information block the DOS runs see, and the SeaBIOS
copy that carries it: the real-firmware harness's block and planting."""

from .realfirmware import module

_firmware = module("firmware")

Block = _firmware.Block
SEABIOS = _firmware.SEABIOS
ROM_AREA = _firmware.ROM_AREA
ROM_AREA_SIZE = _firmware.ROM_AREA_SIZE
marker = _firmware.marker
seabios_with_markers = _firmware.seabios_with_markers
seabios_with_block = _firmware.seabios_with_block
seabios_key = _firmware.seabios_key

# Where DOSBox gets the block: RAM there (no EMS page frame, no UMBs), at an
# odd address, since the tool's search tries every byte offset.
DOSBOX_ADDRESS = 0xE1235
