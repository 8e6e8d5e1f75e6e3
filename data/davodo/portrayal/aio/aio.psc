# Information-overlay symbols: the notice area pattern and the notice name text.
name=aio
symbol=AP_AOI_NOTICE WIDTH COLOR
symbol=AOI_NAME STRING
font=AOI_NAME 10 Sans
colour=DAY AOITX FF000000
colour=DUSK AOITX FF000000
colour=NIGHT AOITX FF000000
