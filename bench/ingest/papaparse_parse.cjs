// Parses a CSV file with papaparse 5 (header row, empty lines skipped) and prints the
// median of several runs, with and without reading the file, and the CPU time parsing
// took (the process's, which includes the garbage collector's threads):
//   NODE_PATH=<folder with papaparse> node papaparse_parse.cjs FILE [RUNS]
// compare_papaparse.sh installs papaparse into a temporary folder and runs this beside
// the import benchmark on the same file.
'use strict';
const fs = require('fs');
const Papa = require('papaparse');

const file = process.argv[2];
const runs = Number(process.argv[3] || 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

const parseOnly = [];
const parseCpu = [];
const readAndParse = [];
let rows = 0;
for (let i = 0; i < runs; i++) {
  const started = process.hrtime.bigint();
  const text = fs.readFileSync(file, 'utf8');
  const parsing = process.hrtime.bigint();
  const cpu = process.cpuUsage();
  const result = Papa.parse(text, { header: true, skipEmptyLines: true });
  parseOnly.push(ms(parsing));
  const used = process.cpuUsage(cpu);
  parseCpu.push((used.user + used.system) / 1000);
  readAndParse.push(ms(started));
  rows = result.data.length;
}
console.log(JSON.stringify({
  papaparse: require('papaparse/package.json').version,
  node: process.version,
  rows,
  runs,
  parse_median_ms: Number(median(parseOnly).toFixed(1)),
  parse_cpu_median_ms: Number(median(parseCpu).toFixed(1)),
  read_and_parse_median_ms: Number(median(readAndParse).toFixed(1)),
}));
