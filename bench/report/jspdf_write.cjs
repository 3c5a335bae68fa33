// Writes the lines of a PDF report with jsPDF and a standard font (Helvetica), the same text
// at the same places and sizes, page by page, and prints the medians of several runs and the
// file sizes, uncompressed (jsPDF's default) and with its stream compression:
//   NODE_PATH=<folder with jspdf> node jspdf_write.cjs LINES.html [RUNS]
// LINES.html is `pdftotext -bbox-layout` of our report; compare_jspdf.sh makes it, installs
// jsPDF into a temporary folder and runs this beside the report benchmark.
'use strict';
const fs = require('fs');
const { jsPDF } = require('jspdf');

const file = process.argv[2];
const runs = Number(process.argv[3] || 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

const entities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
const unescape = (s) =>
  s.replace(/&(#x[0-9a-f]+|#\d+|\w+);/gi, (m, e) =>
    e[0] === '#'
      ? String.fromCodePoint(e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : Number(e.slice(1)))
      : entities[e] ?? m);

// Pages of lines: each line's left edge, baseline and size from its box, and its words.
function readLines(html) {
  const pages = [];
  let line = null;
  const token =
    /<page width="([\d.]+)" height="([\d.]+)">|<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">|<word[^>]*>([^<]*)<\/word>|<\/line>/g;
  for (const m of html.matchAll(token)) {
    if (m[1]) {
      pages.push({ width: Number(m[1]), height: Number(m[2]), lines: [] });
    } else if (m[3]) {
      const top = Number(m[4]);
      const bottom = Number(m[5]);
      // The box spans the embedded font's ascent and descent: 0.905 + 0.212 of its size for
      // Liberation Sans, the report's default.
      const size = Math.max(4, Math.round(((bottom - top) / 1.117) * 2) / 2);
      line = { x: Number(m[3]), y: bottom - 0.212 * size, size, words: [] };
    } else if (m[6] !== undefined) {
      if (line) line.words.push(unescape(m[6]));
    } else if (line) {
      pages[pages.length - 1].lines.push({ x: line.x, y: line.y, size: line.size, text: line.words.join(' ') });
      line = null;
    }
  }
  return pages;
}

function write(pages, compress) {
  const first = pages[0];
  const doc = new jsPDF({ unit: 'pt', format: [first.width, first.height], compress });
  doc.setFont('helvetica', 'normal');
  let size = 0;
  pages.forEach((page, i) => {
    if (i > 0) doc.addPage([page.width, page.height]);
    for (const l of page.lines) {
      if (l.size !== size) doc.setFontSize((size = l.size));
      doc.text(l.text, l.x, l.y);
    }
  });
  return doc.output('arraybuffer');
}

const pages = readLines(fs.readFileSync(file, 'utf8'));
const lines = pages.reduce((n, p) => n + p.lines.length, 0);
const chars = pages.reduce((n, p) => n + p.lines.reduce((c, l) => c + l.text.length, 0), 0);
const result = {
  jspdf: require('jspdf/package.json').version,
  node: process.version,
  pages: pages.length,
  lines,
  characters: chars,
  runs,
};
for (const compress of [false, true]) {
  write(pages, compress); // warm-up
  const wall = [];
  const cpu = [];
  let bytes = 0;
  for (let i = 0; i < runs; i++) {
    const started = process.hrtime.bigint();
    const used = process.cpuUsage();
    bytes = write(pages, compress).byteLength;
    wall.push(ms(started));
    const spent = process.cpuUsage(used);
    cpu.push((spent.user + spent.system) / 1000);
  }
  const key = compress ? 'compressed' : 'default';
  result[`${key}_median_ms`] = Number(median(wall).toFixed(1));
  result[`${key}_cpu_median_ms`] = Number(median(cpu).toFixed(1));
  result[`${key}_bytes`] = bytes;
}
console.log(JSON.stringify(result));
