// Syntax colouring of the kit's assembly language, one line at a time:
// comments, strings, numbers, mnemonics, directives, labels and the macro
// parameters written #NAME#. window.tvkitHighlight(text, marks) gives HTML.
'use strict';

(function () {
  const mnemonics = new Set((
    'ADC AND ASL BBR BBS BCC BCS BEQ BIT BMI BNE BPL BRA BRK BVC BVS CLC CLD CLI CLV CMP CPX CPY ' +
    'DEC DEX DEY EOR INC INX INY JMP JSR LDA LDX LDY LSR NOP ORA PHA PHP PHX PHY PLA PLP PLX PLY ' +
    'RMB ROL ROR RTI RTS SBC SEC SED SEI SMB STA STP STX STY STZ TAX TAY TRB TSB TSX TXA TXS TYA WAI'
  ).split(' '));
  const directives = new Set((
    'ASEG CSEG DSEG COMMON DB DW DS ELSE END ENDIF ENDM EQU EXITM EXTRN IF IFDEF IFNDEF INCLUDE ' +
    'LIST XLIST LMAC XMAC LOCAL MACRO ORG PAGE PRINTX PUBLIC RADIX REPT TITLE NUL HIGH LOW ' +
    '.CPU .INCBIN .ALIGN .ASSERT'
  ).split(' '));

  const escapeHtml = (s) => s.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' }[c]));
  const span = (cls, text) => `<span class="tok-${cls}">${escapeHtml(text)}</span>`;

  const namePattern = /^[A-Za-z_?@.][A-Za-z0-9_?@$.]*/;
  const numberPattern = /^(\$[0-9A-Fa-f]+|%[01]+|[0-9][0-9A-Fa-f]*[HhBbOoQqDd]?)/;

  // One line as HTML.
  function line(text) {
    let out = '';
    let i = 0;
    let first = true;  // the line's first word: a label when it starts in column 1
    while (i < text.length) {
      const rest = text.slice(i);
      const c = text[i];
      if (c === ';') { out += span('comment', rest); break; }
      if (c === "'" || c === '"') {
        let j = i + 1;
        while (j < text.length && text[j] !== c) j++;
        out += span('string', text.slice(i, Math.min(j + 1, text.length)));
        i = j + 1;
        first = false;
        continue;
      }
      if (c === '#') {
        const m = /^#[A-Za-z_?@][A-Za-z0-9_?@$]*#/.exec(rest);
        if (m) { out += span('param', m[0]); i += m[0].length; first = false; continue; }
      }
      if (c === ' ' || c === '\t') { out += c; i++; continue; }
      const number = numberPattern.exec(rest);
      if (number && !(i > 0 && /[A-Za-z0-9_]/.test(text[i - 1]))) {
        out += span('number', number[0]);
        i += number[0].length;
        first = false;
        continue;
      }
      const name = namePattern.exec(rest);
      if (name) {
        const word = name[0];
        const upper = word.toUpperCase();
        let cls = null;
        if (first && i === 0 && !mnemonics.has(upper) && !directives.has(upper)) cls = 'label';
        else if (mnemonics.has(upper) || (/^(BBR|BBS|RMB|SMB)[0-7]$/.test(upper))) cls = 'mnemonic';
        else if (directives.has(upper)) cls = 'directive';
        out += cls ? span(cls, word) : escapeHtml(word);
        i += word.length;
        first = false;
        continue;
      }
      out += escapeHtml(c);
      i++;
      first = false;
    }
    return out;
  }

  // The whole text; marks maps a line number (from 1) to {kind, text}, shown
  // as a marked line with its message under it.
  window.tvkitHighlight = function (text, marks = new Map()) {
    const lines = text.split('\n');
    let html = '';
    lines.forEach((l, index) => {
      const mark = marks.get(index + 1);
      const body = line(l.replace(/\r$/, ''));
      if (mark) {
        html += `<span class="line-${mark.kind}">${body || ' '}<span class="line-note">${escapeHtml(mark.text)}</span></span>\n`;
      } else {
        html += body + '\n';
      }
    });
    return html;
  };
  window.tvkitHighlightLine = line;
})();
