# Information-overlay symbols: the notice area pattern and the notice name text.
name=aio
symbol=AP_AOI_NOTICE COLOUR
symbol=AOI_NAME STRING
colour=DAY AOITX FF000000
colour=DUSK AOITX FF000000
colour=NIGHT AOITX FF000000
