<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exslt-xp="urn:quorv:exslt-placeholder" exclude-result-prefixes="exslt-xp">
  <xsl:output method="text"/>
  <xsl:template match="/">
    <xsl:variable name="titles"><t>x</t><t>y</t></xsl:variable>
    <xsl:value-of select="count(exslt-xp:node-set($titles)/t)"/>
  </xsl:template>
</xsl:stylesheet>
