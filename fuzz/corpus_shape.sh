#!/usr/bin/env bash
# Writes initial inputs for fuzz_shp and fuzz_dbf into fuzz/corpus/fuzz_shp and
# fuzz/corpus/fuzz_dbf: small layers made by ogr2ogr (points, multi-part lines, polygons
# with holes, Null records, Windows-1251 values) and by shapelib.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/corpus/fuzz_shp" "$here/corpus/fuzz_dbf"
cat > "$work/a.geojson" <<'JSON'
{"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Лесная","h":12.5},"geometry":{"type":"Point","coordinates":[37.6,55.7]}},
{"type":"Feature","properties":{"name":"","h":null},"geometry":null}]}
JSON
cat > "$work/b.geojson" <<'JSON'
{"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":1},"geometry":{"type":"MultiLineString","coordinates":[[[0,0],[1,1],[1,1]],[[2,2],[3,3]]]}}]}
JSON
cat > "$work/c.geojson" <<'JSON'
{"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"t":"x"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,0]],[[1,1],[2,1],[2,2],[1,1]]]}}]}
JSON
for n in a b c; do
  ogr2ogr -q -f "ESRI Shapefile" -lco ENCODING=CP1251 "$work/$n.shp" "$work/$n.geojson"
  cp "$work/$n.shp" "$here/corpus/fuzz_shp/$n.shp"
  cp "$work/$n.dbf" "$here/corpus/fuzz_dbf/$n.dbf"
done
shpcreate "$work/d" arc
shpadd "$work/d" 1 2 + + 3 4 5 6
dbfcreate "$work/d"
cp "$work/d.shp" "$here/corpus/fuzz_shp/d.shp"
cp "$work/d.dbf" "$here/corpus/fuzz_dbf/d.dbf"
# A Visual FoxPro table (a 263-byte backlink behind the field descriptors) as python3-dbf
# writes it; the module is the distribution's, for the distribution's python3.
if /usr/bin/python3 -c 'import dbf' 2>/dev/null; then
  /usr/bin/python3 - "$work/e.dbf" <<'PY'
import sys, dbf
table = dbf.Table(sys.argv[1], 'NAME C(20); N N(6,0)', dbf_type='vfp', codepage='cp1251')
table.open(dbf.READ_WRITE)
table.append(('Лесная', 3))
table.close()
PY
  cp "$work/e.dbf" "$here/corpus/fuzz_dbf/e.dbf"
  # Nulls (the system field "_NullFlags") and a memo field's block numbers.
  /usr/bin/python3 - "$work/f.dbf" <<'PY'
import sys, dbf
table = dbf.Table(sys.argv[1], 'NAME C(20) NULL; I I NULL; Y Y NULL; T T NULL; NOTE M', dbf_type='vfp',
                  codepage='cp1251')
table.open(dbf.READ_WRITE)
table.append(('Лесная', dbf.Null, 3, dbf.Null, 'memo'))
table.append((dbf.Null, 5, dbf.Null, None, ''))
table.close()
PY
  cp "$work/f.dbf" "$here/corpus/fuzz_dbf/f.dbf"
fi

# fuzz_prj: projection texts as ogr2ogr writes them.
mkdir -p "$here/corpus/fuzz_prj"
printf 'x,y\n1,2\n' > "$work/p.csv"
for epsg in 4326 32637 28407 28467 2523; do
  ogr2ogr -q -f "ESRI Shapefile" "$work/p$epsg.shp" "$work/p.csv" -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y \
    -a_srs "EPSG:$epsg"
  cp "$work/p$epsg.prj" "$here/corpus/fuzz_prj/$epsg.prj"
done
