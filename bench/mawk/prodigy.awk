# Prodigy current quotes as qrfx writes them with the default columns:
# "SYMBOL",close,"mm/dd/yy","PRC",volume/100 with CR LF line ends.
BEGIN { FS = "," }
{
  sub(/\r$/, "")
  if ($0 == "" || $1 == "\"SYMBOL\"") next
  printf "%s,%.4f,%s,\"PRC\",%d\r\n", toupper($1), $3, $2, int($8 / 100)
}
