# CompuServe QQUOTES as qrfx writes them with the default columns:
# "SYMBOL",close,"mm/dd/yy","PRC",volume with CR LF line ends.
BEGIN { FS = "," }
{
  sub(/\r$/, "")
  if ($0 == "") next
  d = $7
  printf "%s,%.4f,\"%s/%s/%s\",\"PRC\",%d\r\n", toupper($1), $5, substr(d, 5, 2), substr(d, 7, 2), substr(d, 3, 2), $2
}
