var a = "x.html"; function f(b) { if (b >= 1) { return /re+/g.test(b); } else { window.location = 'y.html'; } }
// line
/* block */ for (var i in o) { a += i * 2.5; }
