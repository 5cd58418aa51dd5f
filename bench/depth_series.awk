# The depth pass written as an awk script: the peer that the benchmark times
# next to depthseries. Same extraction and same output bytes for well-formed
# profile files: the first pair of neighbouring nodes of each block that
# brackets the target, the five values interpolated by depth (each product,
# sum and quotient in double precision), one CR LF record per bracketed block.
# It checks nothing and, by default, converts only the depth of every row and
# the fields of the two rows that bracket the target; with every=1 it also
# converts every numeric field of every row, as depthseries does.
#
#   mawk -v target=0.5 [-v every=1] -f depth_series.awk PROFILE > SERIES

# E12.4: 0.DDDDE+XX, correctly rounded to four significant digits.
function e12(v,    s, neg, e) {
  if (v == 0) return "  0.0000E+00"
  s = sprintf("%.3e", v)
  neg = substr(s, 1, 1) == "-"
  if (neg) s = substr(s, 2)
  e = substr(s, 7) + 1
  return sprintf("%12s", (neg ? "-" : "") "0." substr(s, 1, 1) substr(s, 3, 3) \
                 "E" (e < 0 ? "-" : "+") sprintf("%02d", e < 0 ? -e : e))
}

BEGIN {
  if (target == "") {
    print "usage: mawk -v target=DEPTH -f depth_series.awk PROFILE" > "/dev/stderr"
    exit 2
  }
  t = target + 0
}

NR == 1 {
  n = substr($0, 25, 4) + 0
  printf "freq_id: %10d\r\n", substr($0, 40, 10) + 0
  printf " Year   JD   Hr    M  USCS    Depth   Grtemp    Water         Ice       W + I       Vapor     F/T\r\n"
  printf "                                 m      K\r\n"
  next
}
NR <= 3 { next }

{
  row[++i] = $0
  depth[i] = substr($0, 35, 6) + 0
  if (every) {
    year[i] = substr($0, 2, 4) + 0; day[i] = substr($0, 8, 3) + 0
    hour[i] = substr($0, 14, 2) + 0; minute[i] = substr($0, 19, 2) + 0
    node[i] = substr($0, 23, 3) + 0; grtemp[i] = substr($0, 43, 7) + 0
    water[i] = substr($0, 52, 10) + 0; ice[i] = substr($0, 64, 10) + 0
    water_ice[i] = substr($0, 76, 10) + 0; vapour[i] = substr($0, 88, 10) + 0
  }
  if (i < n) next
  i = 0
  for (j = 2; j <= n; j++)
    if (depth[j] >= t && depth[j - 1] <= t) break
  if (j > n) next
  lo = row[j]
  up = row[j - 1]
  if (t == depth[j]) {
    flags = lo
    g = substr(lo, 43, 7) + 0; w = substr(lo, 52, 10) + 0; c = substr(lo, 64, 10) + 0
    s = substr(lo, 76, 10) + 0; v = substr(lo, 88, 10) + 0
  } else {
    flags = up
    d1 = depth[j] - t
    d2 = t - depth[j - 1]
    dt = d1 + d2
    g = (d1 * substr(up, 43, 7) + d2 * substr(lo, 43, 7)) / dt
    w = (d1 * substr(up, 52, 10) + d2 * substr(lo, 52, 10)) / dt
    c = (d1 * substr(up, 64, 10) + d2 * substr(lo, 64, 10)) / dt
    s = (d1 * substr(up, 76, 10) + d2 * substr(lo, 76, 10)) / dt
    v = (d1 * substr(up, 88, 10) + d2 * substr(lo, 88, 10)) / dt
  }
  printf "%5d%5d%5d%5d   %2s %9.3f%9.3f%s%s%s%s   %1s\r\n", \
         substr(lo, 2, 4), substr(lo, 8, 3), substr(lo, 14, 2), substr(lo, 19, 2), \
         substr(flags, 29, 2), t, g, e12(w), e12(c), e12(s), e12(v), substr(flags, 101, 1)
}
