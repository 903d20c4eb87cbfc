<?xml version="1.0" encoding="UTF-8"?>
<!-- Table: every page of the site map as one row of a table, in the order
     of the page tree, its title indented by its level, with its address,
     status, type and modification time. -->
<?qvxml-option value="saveXmlMimeType"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no" doctype-system="about:legacy-compat"/>

  <xsl:param name="cssFont" select="'font-family:sans-serif; '"/>
  <xsl:param name="noFollow" select="false()"/>
  <xsl:param name="cxThumb" select="60"/>
  <xsl:param name="cyThumb" select="44"/>
  <!-- The indent of a title for each level below the home page, in pixels. -->
  <xsl:param name="indent" select="18"/>

  <xsl:template match="/">
    <xsl:variable name="pages" select="/sitemap/page[1]/descendant-or-self::page"/>
    <html>
      <head>
        <meta charset="utf-8"/>
        <meta name="viewport" content="width=device-width, initial-scale=1"/>
        <xsl:if test="$noFollow">
          <meta name="robots" content="noindex, nofollow"/>
        </xsl:if>
        <title><xsl:call-template name="site-name"/></title>
        <style>
body { margin: 0; padding: 24px; background: #f4f6fa; color: #1f2a3a; }
h1 { margin: 0 0 4px; font-size: 1.5em; font-weight: 600; }
p.summary { margin: 0 0 16px; color: #5f6b7d; font-size: 0.85em; }
table { border-collapse: collapse; width: 100%; background: #fff; border: 1px solid #7a8699; font-size: 0.9em; }
thead th { position: sticky; top: 0; background: #4f6d99; color: #fff; text-align: left; font-weight: 600;
           padding: 7px 10px; white-space: nowrap; }
td { padding: 5px 10px; border-top: 1px solid #c5cdd9; vertical-align: top; }
tbody tr:nth-child(even) { background: #f5f7fb; }
tbody tr:hover { background: #e6edf7; }
td.page { overflow-wrap: anywhere; min-width: 12em; }
td.page a { color: #1f3f73; text-decoration: none; font-weight: 600; }
td.page a:hover { text-decoration: underline; }
tr.level1 td.page a, tr.deeper td.page a { font-weight: normal; }
td.address { color: #5f6b7d; overflow-wrap: anywhere; font-size: 0.9em; }
td.number, td.status { white-space: nowrap; text-align: right; }
td.type, td.modified { white-space: nowrap; }
tr.failed td.status, tr.failed td.page a { color: #b00020; }
tr.offsite td.page a { font-style: italic; }
        </style>
      </head>
      <body style="{$cssFont}">
        <h1><xsl:call-template name="site-name"/></h1>
        <p class="summary">
          <xsl:value-of select="count($pages)"/>
          <xsl:text> pages, scanned </xsl:text>
          <xsl:value-of select="substring(/sitemap/@scandate, 1, 10)"/>
        </p>
        <table>
          <thead>
            <tr><th>Page</th><th>Address</th><th>Status</th><th>Type</th><th>Modified (UTC)</th><th>Level</th></tr>
          </thead>
          <tbody>
            <xsl:for-each select="$pages">
              <xsl:variable name="level" select="count(ancestor::page)"/>
              <xsl:variable name="failed" select="not(@status &gt;= 200 and @status &lt; 400 or @status &gt;= 1000 and @status &lt;= 1004)"/>
              <tr>
                <xsl:attribute name="class">
                  <xsl:choose>
                    <xsl:when test="$level = 0">home</xsl:when>
                    <xsl:when test="$level = 1">level1</xsl:when>
                    <xsl:otherwise>deeper</xsl:otherwise>
                  </xsl:choose>
                  <xsl:if test="$failed"> failed</xsl:if>
                  <xsl:if test="@offsite = '1'"> offsite</xsl:if>
                </xsl:attribute>
                <td class="page" style="padding-left: {10 + $level * $indent}px">
                  <a href="{@uri}">
                    <xsl:value-of select="@title"/>
                  </a>
                </td>
                <td class="address"><xsl:value-of select="@uri"/></td>
                <td class="status"><xsl:value-of select="@status"/></td>
                <td class="type">
                  <xsl:choose>
                    <xsl:when test="string(@mime-type) != ''"><xsl:value-of select="@mime-type"/></xsl:when>
                    <xsl:otherwise><xsl:value-of select="@type"/></xsl:otherwise>
                  </xsl:choose>
                </td>
                <td class="modified"><xsl:value-of select="translate(substring(@timemodified, 1, 16), 'T', ' ')"/></td>
                <td class="number"><xsl:value-of select="$level"/></td>
              </tr>
            </xsl:for-each>
          </tbody>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="site-name">
    <xsl:choose>
      <xsl:when test="normalize-space(/sitemap/@name) != ''"><xsl:value-of select="/sitemap/@name"/></xsl:when>
      <xsl:otherwise>Site map</xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
