// Turns the package's compiled React icon components back into plain SVG files: each
// component is run against a small stand-in for the JSX runtime that records the element
// tree, which is then written out with React's attribute names mapped to SVG's.
import fs from 'node:fs';
import path from 'node:path';

const [componentsDir, outDir, qrcPath] = process.argv.slice(2);

// React spells these SVG attributes in camel case and passes them through unchanged.
const keepCamel = new Set([
  'viewBox', 'gradientUnits', 'gradientTransform', 'patternUnits', 'patternTransform',
  'patternContentUnits', 'preserveAspectRatio', 'spreadMethod', 'maskUnits',
  'maskContentUnits', 'clipPathUnits', 'filterUnits', 'primitiveUnits', 'stdDeviation',
  'textLength', 'lengthAdjust', 'markerWidth', 'markerHeight', 'markerUnits', 'refX', 'refY',
  'baseFrequency', 'numOctaves', 'pathLength', 'startOffset', 'tableValues', 'kernelMatrix',
  'kernelUnitLength', 'surfaceScale', 'specularConstant', 'specularExponent',
  'diffuseConstant', 'edgeMode', 'targetX', 'targetY', 'xChannelSelector',
  'yChannelSelector', 'limitingConeAngle', 'pointsAtX', 'pointsAtY', 'pointsAtZ',
]);
const renamed = { className: 'class', xlinkHref: 'xlink:href', xmlSpace: 'xml:space',
  xmlnsXlink: 'xmlns:xlink', htmlFor: 'for' };

function attrName(name) {
  if (renamed[name]) return renamed[name];
  if (keepCamel.has(name)) return name;
  return name.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
}

const escapeText = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeAttr = (s) => escapeText(s).replace(/"/g, '&quot;');

function styleText(style) {
  return Object.entries(style).map(([k, v]) => `${attrName(k)}:${v}`).join(';');
}

function serialise(node, root) {
  if (node === null || node === undefined || node === false) return '';
  if (Array.isArray(node)) return node.map((n) => serialise(n, false)).join('');
  if (typeof node !== 'object') return escapeText(node);
  const { children, ...props } = node.props;
  const attrs = [];
  if (root) {
    attrs.push('xmlns="http://www.w3.org/2000/svg"');
    delete props.fill; // the component's currentColor default, not part of the icon
    props.width = props.width ?? '18';
    props.height = props.height ?? '18';
    if (!props.viewBox) props.viewBox = `0 0 ${props.width} ${props.height}`;
  }
  let needsXlink = false;
  for (const [k, v] of Object.entries(props)) {
    if (v === undefined || v === null || k === 'key') continue;
    const name = attrName(k);
    if (name.startsWith('xlink:')) needsXlink = true;
    attrs.push(`${name}="${escapeAttr(k === 'style' && typeof v === 'object' ? styleText(v) : v)}"`);
  }
  if (root) attrs.push('xmlns:xlink="http://www.w3.org/1999/xlink"');
  void needsXlink;
  const inner = serialise(children, false);
  const open = `<${node.tag}${attrs.length ? ' ' + attrs.join(' ') : ''}`;
  return inner ? `${open}>${inner}</${node.tag}>` : `${open}/>`;
}

const jsx = (tag, props) => ({ tag, props: props || {} });
const files = [];
for (const category of fs.readdirSync(componentsDir).sort()) {
  const dir = path.join(componentsDir, category);
  if (!fs.statSync(dir).isDirectory()) continue;
  for (const file of fs.readdirSync(dir).sort()) {
    if (!file.endsWith('.js')) continue;
    let source = fs.readFileSync(path.join(dir, file), 'utf8');
    source = source.replace(/^import .*$/gm, '').replace(/^\/\/# sourceMappingURL.*$/gm, '');
    const names = [...source.matchAll(/export const (\w+)\s*=/g)].map((m) => m[1]);
    if (names.length !== 1) throw new Error(`unexpected module ${category}/${file}`);
    source = source.replace(/export const /g, 'const ');
    const component = new Function('_jsx', '_jsxs', '_Fragment',
      `${source}\nreturn ${names[0]};`)(jsx, jsx, 'g');
    const svg = serialise(component({}), true);
    const target = path.join(outDir, category, file.replace(/\.js$/, '.svg'));
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, svg + '\n');
    files.push(`${category}/${file.replace(/\.js$/, '.svg')}`);
  }
}

const qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '  <qresource prefix="/icons/azure/Icons">',
  ...files.map((f) => `    <file alias="${escapeAttr(f)}">azure/Icons/${escapeAttr(f)}</file>`),
  '  </qresource>', '</RCC>', ''].join('\n');
fs.writeFileSync(qrcPath, qrc);
