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

# fuzz_prj: projection texts as ogr2ogr writes them.
mkdir -p "$here/corpus/fuzz_prj"
printf 'x,y\n1,2\n' > "$work/p.csv"
for epsg in 4326 32637 28407 28467 2523; do
  ogr2ogr -q -f "ESRI Shapefile" "$work/p$epsg.shp" "$work/p.csv" -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y \
    -a_srs "EPSG:$epsg"
  cp "$work/p$epsg.prj" "$here/corpus/fuzz_prj/$epsg.prj"
done
