// Loads a tree-view map page in jsdom with its scripts running, clicks
// toggles and prints what the page shows, one line per step:
//   <step> <li class> <toggle class> <display of the branch's list> <default prevented>
// Usage: node tree-toggle.js PAGE
const fs = require('fs');
const { JSDOM } = require('jsdom');

const html = fs.readFileSync(process.argv[2], 'utf8');
const dom = new JSDOM(html, { runScripts: 'dangerously' });
const { window } = dom;
const document = window.document;

function state(step, toggle, prevented) {
  const item = toggle.parentNode;
  const list = item.querySelector(':scope > ul');
  const display = list ? window.getComputedStyle(list).display : '-';
  console.log([step, item.className, toggle.className, display, prevented].join(' '));
}

function click(toggle) {
  const event = new window.MouseEvent('click', { bubbles: true, cancelable: true });
  const notCancelled = toggle.dispatchEvent(event);
  return notCancelled ? 'followed' : 'prevented';
}

const toggles = Array.from(document.querySelectorAll("a[onclick]"));
console.log('toggles ' + toggles.length);
// The first toggle that starts closed and the first that starts open.
const closed = toggles.find((t) => t.parentNode.className === 'closed');
const open = toggles.find((t) => t.parentNode.className === 'open');
for (const [name, toggle] of [['closed', closed], ['open', open]]) {
  if (!toggle) {
    console.log(name + ' none');
    continue;
  }
  state(name + '-before', toggle, '-');
  state(name + '-first', toggle, click(toggle));
  state(name + '-second', toggle, click(toggle));
}
