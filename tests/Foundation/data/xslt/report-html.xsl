<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:my="http://www.quorvane.com/xsl/template" exclude-result-prefixes="my">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <my:label>Pages as HTML</my:label>
  <xsl:param name="heading" select="'none'"/>
  <xsl:param name="limit" select="0"/>
  <xsl:template match="/">
    <html><head><title><xsl:value-of select="sitemap/@title"/></title></head>
    <body>
      <h1><xsl:value-of select="$heading"/></h1>
      <p class="limit"><xsl:value-of select="$limit + 1"/></p>
      <ul><xsl:apply-templates select="//page[position() &lt;= $limit or $limit = 0]"/></ul>
    </body></html>
  </xsl:template>
  <xsl:template match="page">
    <li><a href="{@url}"><xsl:value-of select="@title"/></a> <xsl:value-of select="@status"/></li>
  </xsl:template>
</xsl:stylesheet>
