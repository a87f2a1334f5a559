# GEnie stock quotes as qrfx writes them with the default columns and
# BegDate 12/31/99: each heading "Tick  Description" is followed by two
# quote lines; the ticker comes from the first, the year from BegDate.
# "SYMBOL",close,"mm/dd/99","PRC",volume with CR LF line ends.
{ sub(/\r$/, "") }
left > 0 {
  if (left == 2) { symbol = toupper(substr($0, 1, 6)); gsub(/ /, "", symbol) }
  left--
  printf "\"%s\",%.4f,\"%s/99\",\"PRC\",%d\r\n", symbol, substr($0, 61, 9), substr($0, 38, 5), substr($0, 70, 9)
  next
}
substr($0, 1, 17) == "Tick  Description" { left = 2 }
